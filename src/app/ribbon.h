#pragma once
// The ribbon of the editor, built from the command table: the application button with the recent
// files, quick-access commands, the categories with their panels, the CX/CY boxes and check boxes.

#include <QWidget>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace app {

class CMainFrame;

class Ribbon : public QWidget {
 public:
  explicit Ribbon(CMainFrame& frame);
  // The texts of the width and height boxes.
  void setSizeTexts(const QString& cx, const QString& cy);
  QLineEdit* widthBox() const { return m_cx; }
  QLineEdit* heightBox() const { return m_cy; }
  // Fills the recent-files part of the application menu again.
  void refreshRecentFiles();
  // Minimised, the ribbon keeps its top row and the category tabs, without their panels (a
  // running project needs the room); a click on a tab shows the panels until the next click.
  void setMinimised(bool on);
  bool isMinimised() const { return m_minimised; }

 private:
  struct PanelSpec {
    QString title;
    std::vector<int> ids;
    bool checkBoxes = false;
  };
  QWidget* panel(const QString& title, const std::vector<int>& commands, bool checkBoxes = false);
  // The commands of a panel for its collapsed form (empty: the panel never collapses).
  std::vector<QAction*> collapsedActions(const std::vector<int>& ids);
  void showPanels(bool shown);
  CMainFrame& m_frame;
  QLineEdit* m_cx = nullptr;
  QLineEdit* m_cy = nullptr;
  QMenu* m_recent = nullptr;
  QTabWidget* m_categories = nullptr;
  bool m_minimised = false;
  bool m_panelsShown = true;
};

}  // namespace app
