#pragma once
// The program's own help window: the shipped pages in a text browser with links, back and
// forward, so help works without a system browser.

#include <QTextBrowser>
#include <QWidget>

class QToolButton;

namespace app {

// A text browser that shows a page of its own for a help page that cannot be read, instead of
// an empty one.
class HelpBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows the page (an absolute path) and brings the window forward.
  void showPage(const QString& path);
  HelpBrowser* browser() const { return m_browser; }

 private:
  void updateTitle();

  HelpBrowser* m_browser;
  QToolButton* m_back;
  QToolButton* m_forward;
};

// The text shown in place of a page that cannot be read.
QString missingHelpPageHtml(const QString& path);

}  // namespace app
