/*
 * Answers a box from the presenter if one is set, else from the next scripted answer, else with
 * the default button, and then records it. The state is shared and has no lock.
 */
#include "platform/messagebox.h"

namespace platform {
namespace {

std::deque<MessageBoxRecord> g_records;
std::deque<int> g_script;
MessageBoxPresenter* g_presenter = nullptr;

}  // namespace

int defaultAnswer(unsigned flags) {
  // The low four bits select the buttons: 0x24, yes/no with the question icon, gives 4 and so
  // IDYES.
  switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

int messageBox(const QString& text, const QString& caption, unsigned flags) {
  MessageBoxRecord box{text, caption.isEmpty() ? QString::fromLatin1(kDefaultCaption) : caption,
                       flags, IDOK};
  if (g_presenter) {
    box.answer = g_presenter->present(box);
  } else if (!g_script.empty()) {
    box.answer = g_script.front();
    g_script.pop_front();
  } else {
    box.answer = defaultAnswer(flags);
  }
  // The oldest record leaves before the new one enters, so the limit is never exceeded.
  if (g_records.size() == kRecordedMessageBoxes) g_records.pop_front();
  g_records.push_back(box);
  return box.answer;
}

void setMessageBoxPresenter(MessageBoxPresenter* presenter) {
  g_presenter = presenter;
}
void scriptMessageBoxAnswers(std::deque<int> answers) {
  g_script = std::move(answers);
}
const std::deque<MessageBoxRecord>& recordedMessageBoxes() {
  return g_records;
}
void clearRecordedMessageBoxes() {
  g_records.clear();
}

}  // namespace platform
