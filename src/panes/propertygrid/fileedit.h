#pragma once
// The file editor of the grid: the name as text and a button that opens the file-open dialog.

#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace propertygrid {

class FileEdit : public QWidget {
 public:
  FileEdit(const QString& title, const QString& filter, const QString& defaultSuffix,
           QWidget* parent = nullptr);
  QString text() const { return m_line->text(); }
  void setText(const QString& text) { m_line->setText(text); }
  QLineEdit* line() const { return m_line; }
  // Called once the user chose a file in the dialog.
  void setOnChosen(std::function<void()> chosen) { m_chosen = std::move(chosen); }

 private:
  QLineEdit* m_line;
  std::function<void()> m_chosen;
};

}  // namespace propertygrid
