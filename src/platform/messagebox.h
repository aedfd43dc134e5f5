#pragma once
// Message boxes. Every box is recorded (the last kRecordedMessageBoxes of them); a presenter
// answers it: the desktop one shows a real box, the default one (headless runs, tests) answers from
// a script of answers or with the default.

#include <QString>
#include <cstddef>
#include <deque>

namespace platform {

// Buttons and icons, combined as flags.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The caption a box gets when the caller gives none.
inline constexpr const char* kDefaultCaption = "Stendor2";

struct MessageBoxRecord {
  QString text;
  QString caption;
  unsigned flags = MB_OK;
  int answer = IDOK;
};

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual int present(const MessageBoxRecord& box) = 0;
};

// Shows (or answers) a box and returns the button chosen. Use it on the user-interface thread.
int messageBox(const QString& text, const QString& caption = {}, unsigned flags = MB_OK);

// The presenter for all later boxes; null restores the recording-only default.
void setMessageBoxPresenter(MessageBoxPresenter* presenter);

// Answers for the next boxes under the default presenter, used first to last.
void scriptMessageBoxAnswers(std::deque<int> answers);

// The first button of the box's set: OK, Yes.
int defaultAnswer(unsigned flags);

// How many of the latest boxes are kept: a long run must not keep every box it ever showed.
inline constexpr std::size_t kRecordedMessageBoxes = 1000;

// The boxes shown so far, oldest first: all of them, or the latest kRecordedMessageBoxes.
const std::deque<MessageBoxRecord>& recordedMessageBoxes();
void clearRecordedMessageBoxes();

}  // namespace platform
