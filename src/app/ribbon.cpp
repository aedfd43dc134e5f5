/*
 * Builds the ribbon's widgets around the actions of the frame's command table, so buttons, menus
 * and check boxes for one command share its state. The constructor lays out the top row and the
 * categories, and panel() and collapsedActions() turn the same list of ids into a panel's full and
 * menu forms. Two flags drive the height: m_minimised is the lasting mode, m_panelsShown what is
 * visible now, and a tab click changes only the second.
 */
#include "app/ribbon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mainframe.h"
#include "app/ribboncategory.h"
#include "app/visualstyle.h"
#include "platform/commandids.h"

namespace app {

namespace {
// Stands among command ids in the panel lists, so it must differ from every one of them. The two
// box ids below are real commands, whose actions tell whether the boxes are enabled.
constexpr int kSeparator = -1;
constexpr int kWidthBox = platform::kCmdDialogWidth, kHeightBox = platform::kCmdDialogHeight;
}  // namespace

// The frame needs its command table, size texts, recent files and running state ready before this
// runs, because the constructor reads all of them.
Ribbon::Ribbon(CMainFrame& frame) : QWidget(&frame), m_frame(frame) {
  CommandTable& commands = frame.commands();
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(2, 2, 2, 2);
  top->setSpacing(2);

  // The tab row: application button, quick-access commands, styles and help.
  auto* row = new QHBoxLayout;
  auto* fileButton = new QToolButton(this);
  fileButton->setText(QStringLiteral("Файл"));
  fileButton->setPopupMode(QToolButton::InstantPopup);
  auto* fileMenu = new QMenu(fileButton);
  for (int id : {platform::kCmdNewPage, platform::kCmdOpenProject, platform::kCmdMergeProjects,
                 platform::kCmdSave, platform::kCmdSaveAs, platform::kCmdCloseAllWindows})
    fileMenu->addAction(commands.action(id, this));
  fileMenu->addSeparator();
  fileMenu->addAction(commands.action(platform::kCmdExit, this));
  m_recent = fileMenu->addMenu(QStringLiteral("Недавно открытые документы"));
  fileMenu->addAction(commands.action(platform::kCmdExitProgram, this));
  fileButton->setMenu(fileMenu);
  row->addWidget(fileButton);
  for (int id : {platform::kCmdNewPage, platform::kCmdOpenProject, platform::kCmdSave,
                 platform::kCmdEditUndo, platform::kCmdEditRedo}) {
    auto* b = new QToolButton(this);
    b->setDefaultAction(commands.action(id, this));
    row->addWidget(b);
  }
  row->addStretch();
  auto* styles = new QToolButton(this);
  styles->setText(QStringLiteral("Стили Stendor 3.2"));
  styles->setPopupMode(QToolButton::InstantPopup);
  auto* styleMenu = new QMenu(styles);
  // Runs through both ends of the range, so the style ids must be consecutive and each needs a
  // command in the table.
  for (int id = kFirstVisualStyle; id <= kLastVisualStyle; ++id)
    styleMenu->addAction(commands.action(id, this));
  styles->setMenu(styleMenu);
  row->addWidget(styles);
  auto* help = new QToolButton(this);
  help->setDefaultAction(commands.action(platform::kCmdHelpButton, this));
  row->addWidget(help);
  top->addLayout(row);

  // The categories.
  auto* tabs = m_categories = new QTabWidget(this);
  // Each panel is handed over twice, as a widget and as a list of actions, so that the category
  // has a form to fall back on. An empty action list means the panel has no such form.
  auto category = [&](const QString& title, const std::vector<PanelSpec>& panels) {
    auto* page = new RibbonCategory(tabs);
    for (const PanelSpec& p : panels)
      page->addPanel(panel(p.title, p.ids, p.checkBoxes), p.title, collapsedActions(p.ids));
    tabs->addTab(page, title);
  };
  category(QStringLiteral("&Главная панель"),
           {{QStringLiteral("Копирование\\вставка"),
             {platform::kCmdEditPaste, platform::kCmdEditCopy, platform::kCmdSelectAll}},
            {QStringLiteral("Работа с проектом Stendor"),
             {platform::kCmdSwitchInterface, kSeparator, platform::kCmdRunStop,
              platform::kCmdCompileMode, platform::kCmdSaveConfigOnClose, kSeparator,
              platform::kCmdAsDialog, kWidthBox, kHeightBox, platform::kCmdAsFullWindow}},
            {QStringLiteral("Выравнивание компонентов"),
             {platform::kCmdAlignLeft, platform::kCmdAlignCentres, platform::kCmdAlignRight,
              platform::kCmdAlignTop, platform::kCmdAlignMiddles, platform::kCmdAlignBottom,
              platform::kCmdSameWidth, platform::kCmdSameHeight,
              platform::kCmdDistributeHorizontally, platform::kCmdDistributeVertically}},
            {QStringLiteral("Масштабирование"), {platform::kCmdZoomToFit}}});
  category(
      QStringLiteral("Рабочая среда"),
      {{QStringLiteral("Отображение"),
        {platform::kCmdStatusBar, platform::kCmdLibraryPane, platform::kCmdPropertiesPane,
         platform::kCmdProjectPane, platform::kCmdWatchPane, platform::kCmdAlarmPane,
         platform::kCmdScrollLines},
        true},
       {QStringLiteral("Режим работы"),
        {platform::kCmdFullScreenProgram, platform::kCmdFullScreenPages, platform::kCmdGridLinkage},
        true},
       {QStringLiteral("Протоколы обмена"), {platform::kCmdOpcTags, platform::kCmdWebServe}}});
  category(QStringLiteral("Конфигурирование"),
           {{QStringLiteral("Конфигурация"),
             {platform::kCmdSaveConfiguration, platform::kCmdCheckConfiguration}}});
  top->addWidget(tabs);
  // Minimised, a tab shows its panels (the run button among them) until it is clicked again.
  QObject::connect(tabs->tabBar(), &QTabBar::tabBarClicked, this, [this] {
    // Outside the minimised mode a click just changes the tab. In it, the first click shows the
    // panels and the next hides them, whichever tab is hit.
    if (m_minimised) showPanels(!m_panelsShown);
  });
  // The list changes as files are opened, saved and closed: fill it whenever the menu drops down.
  QObject::connect(fileMenu, &QMenu::aboutToShow, this, [this] { refreshRecentFiles(); });
  // Filled once here too, so that the submenu is enabled or greyed correctly from the start.
  refreshRecentFiles();
}

std::vector<QAction*> Ribbon::collapsedActions(const std::vector<int>& ids) {
  std::vector<QAction*> actions;
  // A null entry marks a separator. One size box empties the whole result, even after actions were
  // collected: the project panel, which holds both boxes, gives an empty list.
  for (int id : ids) {
    // The size boxes cannot live in a menu: their panel keeps its full form.
    if (id == kWidthBox || id == kHeightBox) return {};
    actions.push_back(id == kSeparator ? nullptr : m_frame.commands().action(id, this));
  }
  return actions;
}

QWidget* Ribbon::panel(const QString& title, const std::vector<int>& ids, bool checkBoxes) {
  CommandTable& commands = m_frame.commands();
  auto* box = new QGroupBox(title, this);
  // Panels with many entries stack them in two rows, as ribbon panels do.
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  // Separators count towards the length here, though they take no cell below. In two rows the
  // cells run down, then right: cells 0, 1, 2 go to (row 0, column 0), (1, 0), (0, 1), so ten
  // buttons fill five columns.
  const bool twoRows = ids.size() > 4;
  int cell = 0;
  auto place = [&](QWidget* w) {
    grid->addWidget(w, twoRows ? cell % 2 : 0, twoRows ? cell / 2 : cell);
    ++cell;
  };
  for (int id : ids) {
    // Separators show only in the collapsed menu form.
    if (id == kSeparator) continue;
    if (id == kWidthBox || id == kHeightBox) {
      auto* label = new QLabel(id == kWidthBox ? QStringLiteral("CX") : QStringLiteral("CY "), box);
      auto* edit = new QLineEdit(
          id == kWidthBox ? m_frame.ribbonWidthText() : m_frame.ribbonHeightText(), box);
      edit->setFixedWidth(50);
      QAction* a = commands.action(id, this);
      edit->setEnabled(a->isEnabled());
      // The edit is the context object, so the connection ends with it.
      QObject::connect(a, &QAction::changed, edit, [edit, a] { edit->setEnabled(a->isEnabled()); });
      // Both texts are sent together whichever box was edited. The members are read when the
      // signal fires, by which time both boxes exist; a panel holding only one of them would leave
      // the other pointer null here.
      QObject::connect(edit, &QLineEdit::editingFinished, this,
                       [this] { m_frame.setRibbonSizeTexts(m_cx->text(), m_cy->text()); });
      (id == kWidthBox ? m_cx : m_cy) = edit;
      place(label);
      place(edit);
      continue;
    }
    QAction* a = commands.action(id, this);
    // An action that cannot be checked becomes a button even in a panel of check boxes.
    if (checkBoxes && a->isCheckable()) {
      auto* c = new QCheckBox(a->text(), box);
      // Copies the action's state into the box. The blocker keeps this from being announced as a
      // change of the box itself.
      auto sync = [c, a] {
        const QSignalBlocker block(c);
        c->setChecked(a->isChecked());
        c->setEnabled(a->isEnabled());
      };
      sync();
      QObject::connect(a, &QAction::changed, c, sync);
      // Listens to clicked, which setChecked() does not emit, so sync cannot run the command
      // again. Triggering toggles the action, and its changed signal then brings the box into line
      // with the action's final state.
      QObject::connect(c, &QCheckBox::clicked, a, [a] { a->trigger(); });
      place(c);
    } else {
      auto* b = new QToolButton(box);
      b->setDefaultAction(a);
      b->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly
                                               : Qt::ToolButtonTextBesideIcon);
      b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
      place(b);
    }
  }
  return box;
}

// Also resets what tab clicks did: calling it with true again hides panels that a click had
// opened.
void Ribbon::setMinimised(bool on) {
  m_minimised = on;
  showPanels(!on);
}

// Leaves m_minimised alone, so panels opened by a click still count as minimised and the next
// click hides them.
void Ribbon::showPanels(bool shown) {
  m_panelsShown = shown;
  // The tab widget keeps the height of its tab row; its pages stay out of sight, whichever tab
  // is chosen meanwhile.
  if (auto* pages = m_categories->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    pages->setVisible(shown);
  // Hiding the pages alone would not cap the widget's height; the limit holds it to the tab row,
  // and QWIDGETSIZE_MAX lifts it again.
  m_categories->setMaximumHeight(shown ? QWIDGETSIZE_MAX
                                       : m_categories->tabBar()->sizeHint().height());
  updateGeometry();
}

// setText() does not emit editingFinished, so texts set by the frame are not sent back to it.
void Ribbon::setSizeTexts(const QString& cx, const QString& cy) {
  if (m_cx) m_cx->setText(cx);
  if (m_cy) m_cy->setText(cy);
}

void Ribbon::refreshRecentFiles() {
  m_recent->clear();
  // Opening replaces the project, which a run must not see.
  const bool canOpen = !m_frame.isRunning();
  for (const QString& file : m_frame.recentFiles().files()) {
    QString text = RecentFiles::displayName(file);
    // A single ampersand in a menu text marks a shortcut letter, so it is doubled to be shown as
    // itself. This follows the shortening, which therefore counts the characters of the real name.
    QAction* a = m_recent->addAction(text.replace(u'&', QStringLiteral("&&")));
    a->setEnabled(canOpen);
    // The full path is captured by value: the menu text may be shortened, and the list can change
    // before the entry is chosen.
    QObject::connect(a, &QAction::triggered, this, [this, file] { m_frame.openDocument(file); });
  }
  m_recent->setEnabled(!m_frame.recentFiles().files().isEmpty());
}

}  // namespace app
