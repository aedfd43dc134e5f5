/*
 * Puts a report's questions to a person through Qt dialogs and the desktop. Callers get the
 * implementation only as a ReportUi from makeDialogReportUi(). The dialogs run modally, so report
 * generation waits in the call until the dialog is closed. The current values dialog is built by a
 * function that does not run it, so its content can be examined without exec().
 */
#include "report/widgets/reportdialogs.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace report {

namespace {

class DialogReportUi final : public ReportUi {
 public:
  ExistingReport chooseForExisting(const QString& path) override {
    // The dialog object outlives exec(), which only hides it on closing, so choice() can still
    // read its buttons.
    ChooseFileDialog dialog(path);
    dialog.exec();
    return dialog.choice();
  }
  QString saveFileName(int reportType) override {
    // On cancel Qt returns a null string, which is the empty path the interface promises.
    return QFileDialog::getSaveFileName(nullptr, QString(), QStringLiteral("Отчет"),
                                        saveFilter(reportType));
  }
  void openFile(const QString& path) override {
    // fromLocalFile() keeps characters such as "#" and "%" part of the file name; parsed as a
    // plain URL they would have a meaning of their own.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
  void showCurrentValues(const std::vector<VarS>& entries) override {
    // The temporary pointer lives to the end of this statement, so the dialog is destroyed only
    // after exec() returns.
    makeCurrentValuesDialog(entries)->exec();
  }
  std::optional<QString> clipboardText() override {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return std::nullopt;
    // A clipboard that holds no text gives an empty string; nullopt is kept for having no
    // clipboard at all.
    return clipboard->text();
  }
};

// The dialog is the parent and frees the button box. accept() sets the result to Accepted, which
// ChooseFileDialog::choice() tests.
QDialogButtonBox* okButton(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  return buttons;
}

}  // namespace

std::unique_ptr<ReportUi> makeDialogReportUi() {
  return std::make_unique<DialogReportUi>();
}

std::unique_ptr<QDialog> makeCurrentValuesDialog(const std::vector<VarS>& entries) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowTitle(QStringLiteral("Текущие значения"));
  auto* table = new QTableWidget(static_cast<int>(entries.size()), 2, dialog.get());
  table->setObjectName(QStringLiteral("values"));
  table->setHorizontalHeaderLabels({QStringLiteral("Переменная"), QStringLiteral("Значение")});
  table->horizontalHeader()->setVisible(!entries.empty());
  table->verticalHeader()->setVisible(false);
  // The table shows copies of the entries, so an edit would not reach the database.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    const VarS& entry = entries[static_cast<std::size_t>(row)];
    // The table takes ownership of its items, and the dialog owns the table.
    table->setItem(row, 0, new QTableWidgetItem(entry.name));
    table->setItem(row, 1, new QTableWidgetItem(entry.value));
  }
  table->resizeColumnsToContents();
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(table);
  layout->addWidget(okButton(dialog.get()));
  dialog->resize(260, 320);
  return dialog;
}

ChooseFileDialog::ChooseFileDialog(const QString& path) : m_choices(new QButtonGroup(this)) {
  setWindowTitle(QStringLiteral("Создание файла отчета"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Файл отчета с именем ") + path +
                                   QStringLiteral(" уже существует.\nВыберите ваши действия:"),
                               this));
  // The labels must stay in the order of ExistingReport: the index becomes the button's id, and
  // choice() casts that id to the enum.
  const QString labels[] = {QStringLiteral("Заменить файл отчета"),
                            QStringLiteral("Оставить существующий файл отчета"),
                            QStringLiteral("Оставить существующий файл отчета и создать новый")};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(labels[i], this);
    m_choices->addButton(button, i);
    layout->addWidget(button);
  }
  // One button of the exclusive group is checked from the start, so checkedId() does not return
  // -1.
  m_choices->button(0)->setChecked(true);
  layout->addWidget(okButton(this));
}

ExistingReport ChooseFileDialog::choice() const {
  // This test comes first because "replace" is checked initially: reading the button after a
  // cancel would replace the file.
  if (result() != QDialog::Accepted) return ExistingReport::Keep;
  return static_cast<ExistingReport>(m_choices->checkedId());
}

QString saveFilter(int reportType) {
  // Qt separates the filters of one dialog by ";;".
  const QString all = QStringLiteral(";;Все файлы (*.*)");
  switch (reportType) {
    case 0:
      return QStringLiteral("Файл отчета (*.txt)") + all;
    case 1:
      return QStringLiteral("Файл отчета (*.doc *.docx)") + all;
    case 2:
      return QStringLiteral("Файл отчета (*.xls *.xlsx)") + all;
    // Type 3 and any unknown type come here.
    default:
      return QStringLiteral("Файл отчета (*.dtu)") + all;
  }
}

}  // namespace report
