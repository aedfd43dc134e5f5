/*
 * Builds the report dialogs without showing them and reads their child widgets: the table of
 * current values, and the question about a report file that already exists. The second is ended
 * through done(), which stands in for a click on OK or Cancel, and its choice is read afterwards.
 */
#include "report/widgets/reportdialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

using report::ExistingReport;

TEST(ReportDialogsTest, CurrentValuesShowTheDatabaseInOrder) {
  auto empty = report::makeCurrentValuesDialog({});
  auto* table = empty->findChild<QTableWidget*>(QStringLiteral("values"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(empty->windowTitle(), QStringLiteral("Текущие значения"));
  EXPECT_EQ(table->rowCount(), 0);
  // With no values the table has neither rows nor visible headings; the headings must come back
  // once there is a row.
  EXPECT_TRUE(table->horizontalHeader()->isHidden());  // not even a header

  auto dialog = report::makeCurrentValuesDialog({{QStringLiteral("U"), QStringLiteral("7")},
                                                 {QStringLiteral("Имя"), QStringLiteral("Опыт")}});
  table = dialog->findChild<QTableWidget*>(QStringLiteral("values"));
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_FALSE(table->horizontalHeader()->isHidden());
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Переменная"));
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Значение"));
  // The second pair given must be the second row: the dialog keeps the order it receives.
  EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Имя"));
  EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Опыт"));
}

TEST(ReportDialogsTest, TheExistingFileDialogKeepsTheFileUnlessOkChoosesOtherwise) {
  struct Case {
    int checked;  // -1: the initial choice
    bool ok;
    ExistingReport choice;
  } cases[] = {{-1, true, ExistingReport::Replace},
               {2, true, ExistingReport::KeepAndCreateNew},
               {1, true, ExistingReport::Keep},
               {2, false, ExistingReport::Keep}};
  // Each case gets a new dialog, so a button checked in one does not carry over to the next.
  for (const Case& c : cases) {
    report::ChooseFileDialog dialog(QStringLiteral("/r/day.txt"));
    EXPECT_TRUE(dialog.findChild<QLabel*>()->text().contains(QStringLiteral("/r/day.txt")));
    // The search also returns any push buttons of the dialog, so the option is picked by its
    // caption.
    const auto buttons = dialog.findChildren<QAbstractButton*>();
    if (c.checked >= 0)
      for (QAbstractButton* b : buttons)
        if (b->text() == (c.checked == 1 ? QStringLiteral("Оставить существующий файл отчета")
                                         : QStringLiteral("Оставить существующий файл отчета и "
                                                          "создать новый")))
          b->setChecked(true);
    // The last case checks option 2 and then rejects: the choice must still be Keep, so cancelling
    // never replaces the file or starts a new one.
    dialog.done(c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dialog.choice(), c.choice) << c.checked;
  }
  EXPECT_EQ(report::saveFilter(0), QStringLiteral("Файл отчета (*.txt);;Все файлы (*.*)"));
}
