/*
 * Shows local help pages in a text browser with its own back and forward buttons. showPage() sets
 * the browser's source, the browser asks loadResource() for the content, and its sourceChanged
 * signal renews the window title. Links followed inside a page take the same path, so the title
 * keeps up with them too.
 */
#include "app/helpwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

// The path goes into markup, so it is escaped: a folder named "A&B" must show as written.
QString missingHelpPageHtml(const QString& path) {
  return QStringLiteral(
             "<html><head><title>Страница не найдена</title></head><body><h2>Страница справки не "
             "найдена</h2><p>%1</p></body></html>")
      .arg(path.toHtmlEscaped());
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  // Just local HTML pages are checked here; images and other resources go straight to the base
  // class.
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    // Only regular files: a page name must not make the window read a device or a pipe.
    const QFileInfo page(name.toLocalFile());
    if (!page.isFile() || !page.isReadable()) return missingHelpPageHtml(name.toLocalFile());
  }
  return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  m_browser = new HelpBrowser(this);
  // Pages of the web go to the system's browser when there is one; the shipped pages stay here.
  m_browser->setOpenExternalLinks(true);
  m_back = new QToolButton(this);
  m_back->setText(QStringLiteral("Назад"));
  m_forward = new QToolButton(this);
  m_forward->setText(QStringLiteral("Вперёд"));
  // There is no page history yet; the browser's availability signals, connected below, enable the
  // buttons.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);
  resize(760, 620);
  updateTitle();
}

void HelpWindow::showPage(const QString& path) {
  m_browser->setSource(QUrl::fromLocalFile(path));
  updateTitle();
  show();
  raise();
  activateWindow();
}

void HelpWindow::updateTitle() {
  const QString page = m_browser->documentTitle();
  setWindowTitle(page.isEmpty() ? QStringLiteral("Справка") : QStringLiteral("Справка — ") + page);
}

}  // namespace app
