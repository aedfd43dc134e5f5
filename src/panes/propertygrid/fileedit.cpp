/*
 * A line edit and a "..." button share one widget. The button runs a modal open dialog, writes the
 * picked path into the line and only then calls the chosen callback, so the callback can already
 * read it.
 */
#include "panes/propertygrid/fileedit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QToolButton>

namespace propertygrid {

FileEdit::FileEdit(const QString& title, const QString& filter, const QString& defaultSuffix,
                   QWidget* parent)
    : QWidget(parent), m_line(new QLineEdit(this)) {
  // The view still paints the cell beneath an editor, and the filled background keeps that text
  // from showing through.
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_line);
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  layout->addWidget(browse);
  setFocusProxy(m_line);
  connect(browse, &QToolButton::clicked, this, [this, title, filter, defaultSuffix] {
    QFileDialog dialog(this, title, m_line->text(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!m_line->text().isEmpty()) dialog.selectFile(m_line->text());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_line->setText(dialog.selectedFiles().front());
    if (m_chosen) m_chosen();
  });
}

}  // namespace propertygrid
