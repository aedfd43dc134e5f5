// The desktop's InputBox: a real input dialog with the script's title, prompt and proposed text,
// whose Cancel is told from an entered empty text.

#include <gtest/gtest.h>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include "app/scriptdialogs.h"
#include "script/scriptui.h"

namespace {

// Answers the dialog once it is up: the text to type, or nothing to cancel it.
std::optional<QString> answerDialog(std::optional<QString> typed, QString* seen) {
  QTimer::singleShot(0, [typed, seen] {
    QInputDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    *seen = dialog->windowTitle() + u'|' + dialog->labelText() + u'|' + dialog->textValue();
    if (!typed) {
      dialog->reject();
      return;
    }
    dialog->findChild<QLineEdit*>()->setText(*typed);
    dialog->accept();
  });
  return app::dialogScriptUi().inputBox(QStringLiteral("Prompt"), QStringLiteral("Title"),
                                        QStringLiteral("proposed"));
}

}  // namespace

TEST(ScriptDialogs, TheInputDialogGivesTheTypedTextOrNothingOnCancel) {
  const struct {
    std::optional<QString> typed;
  } cases[] = {{QStringLiteral("частота")}, {QString()}, {std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed->toStdString() : "cancel");
    QString seen;
    const std::optional<QString> answer = answerDialog(c.typed, &seen);
    EXPECT_EQ(seen, QStringLiteral("Title|Prompt|proposed"));
    EXPECT_EQ(answer, c.typed);
  }
}
