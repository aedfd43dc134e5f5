// The start without a project file, after a run that left an untitled project's autosave: the
// question stands over the shown window and its answer decides what the user gets.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/widgets/qtmessagebox.h"
#include "project/projectfixture.h"
#include "project/untitledautosave.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

class RecoveryGuiTest : public WindowProjectTest {
 protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    platform::setMessageBoxPresenter(&presenter);
  }
  void TearDown() override {
    platform::setMessageBoxPresenter(nullptr);
    QFile::remove(untitledAutosaveFile(frame->configFolder()));
    WindowProjectTest::TearDown();
  }
  // Runs `answer` on the first modal dialog of type T once it shows (within a few seconds).
  template <class T>
  void whenShown(const std::function<void(T*)>& answer) {
    auto* poll = new QTimer(frame.get());
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, answer] {
      auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!dialog && ++*tries < 600) return;
      poll->deleteLater();
      if (dialog) answer(dialog);
    });
    poll->start(10);
  }
  platform::QtMessageBoxPresenter presenter;
};

}  // namespace

TEST_F(RecoveryGuiTest, TheQuestionAppearsAndYesBringsBackAnUntitledProject) {
  const QString file = untitledAutosaveFile(frame->configFolder());
  for (const bool yes : {false, true}) {
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), file));
    frame->discardProject();
    projectState() = ProjectState{};
    frame->newPage();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QString text;
    bool overWindow = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      overWindow = box->isVisible() && frame->isVisible();
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    frame->offerUntitledAutosave();
    EXPECT_EQ(
        text,
        QStringLiteral("Найдена более новая автоматически сохранённая копия проекта. Открыть её?"));
    EXPECT_TRUE(overWindow);
    EXPECT_EQ(QFile::exists(file), yes);
    EXPECT_EQ(common.recordCount(), yes ? 8 : 0);
    EXPECT_TRUE(projectState().projectPath.isEmpty());
  }
  // Recovered without a name: a save asks for one.
  QString dialogTitle;
  whenShown<QFileDialog>([&](QFileDialog* dialog) {
    dialogTitle = dialog->windowTitle();
    dialog->reject();
  });
  frame->onFileSave();
  EXPECT_EQ(dialogTitle, QStringLiteral("Сохранение файла"));
  projectState().modified = false;  // the window closes without the save question
}
