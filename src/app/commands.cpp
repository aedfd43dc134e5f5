/*
 * Holds the main window's commands in one table and keeps the actions of menus and buttons in step
 * with it. The constructor fills the table; each entry carries its texts and small functions that
 * say whether it is enabled or ticked and what it does. action() creates the QAction of an id on
 * first demand, and its trigger comes back through execute(), which checks the command, runs it
 * and then refreshes all the actions created so far. State is read from the frame, the project and
 * the profile at each refresh, so a change made elsewhere shows only after the next one.
 */
#include "app/commands.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QStyleFactory>

#include "app/mainframe.h"
#include "app/opcbrowsercommand.h"
#include "app/visualstyle.h"
#include "platform/commandids.h"
#include "platform/profile.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/interactionstate.h"
#include "views/stendor2view.h"

namespace app {

namespace {

project::ProjectState& state() {
  return project::projectState();
}
bool running() {
  return state().running;
}
bool hasPages() {
  return !project::pageTable().empty();
}
// A project is open when its path names a project or merge file.
bool projectOpen() {
  // An untitled project has an empty path and matches neither, so it counts as not open: Open
  // stays available and Merge stays off.
  const QString& p = state().projectPath;
  return p.contains(QStringLiteral(".sdx")) || p.contains(QStringLiteral(".tmp"));
}
const QString kSettings = QString::fromLatin1(platform::profile::kSettingsSection);

// A flag that was never written reads as its default 0, which is off.
bool settingFlag(const QString& key) {
  return platform::profile::getInt(kSettings, key, 0) != 0;
}

// Flips an on/off setting and returns its new state.
bool toggleSettingFlag(const QString& key) {
  // The new state is returned so that a caller can also apply it to a copy held in memory without
  // reading the profile again.
  const bool on = !settingFlag(key);
  platform::profile::writeInt(kSettings, key, on ? 1 : 0);
  return on;
}

}  // namespace

// The fields of an entry are id, text, shortcut, enabled, checked and run. An empty enabled means
// the command is available at any time, an empty checked makes an action that cannot be ticked,
// and an empty run leaves execute() with nothing to do but refresh. Many of the functions capture
// this, so they are bound to this very object and must not outlive it.
CommandTable::CommandTable(CMainFrame& f) : m_frame(f) {
  auto notRunning = [] { return !running(); };
  auto pagesIdle = [] { return hasPages() && !running(); };
  // Returns the address at each call instead of storing it once, so the functions that copy this
  // lambda work on the parameters as they are at that moment.
  auto cp = [] { return &state().compileParams; };

  add({platform::kCmdNewPage,
       QStringLiteral("&Новая страница"),
       QStringLiteral("Ctrl+N"),
       notRunning,
       {},
       [this] { m_frame.addPageAsEdit(); }});
  add({platform::kCmdOpenProject,
       QStringLiteral("&Открыть..."),
       QStringLiteral("Ctrl+O"),
       [] { return !projectOpen() && !running(); },
       {},
       [this] { m_frame.onFileOpen(); }});
  add({platform::kCmdMergeProjects,
       QStringLiteral("Объединить проекты..."),
       {},
       [] { return projectOpen() && !running(); },
       {},
       [this] { m_frame.onMergeProjects(); }});
  add({platform::kCmdSave,
       QStringLiteral("&Сохранить"),
       QStringLiteral("Ctrl+S"),
       pagesIdle,
       {},
       [this] { m_frame.onFileSave(); }});
  add({platform::kCmdSaveAs, QStringLiteral("Сохранить &Как..."), {}, pagesIdle, {}, [this] {
         m_frame.onFileSaveAs();
       }});
  add({platform::kCmdCloseAllWindows,
       QStringLiteral("Закрыть все окна"),
       {},
       notRunning,
       {},
       [this] { m_frame.closeAllWindows(); }});
  // Neither of the two exit commands has an enabled test, so both also work while the project
  // runs; what happens then is up to close().
  add({platform::kCmdExit, QStringLiteral("&Выход"), {}, {}, {}, [this] { m_frame.close(); }});
  add({platform::kCmdExitProgram, QStringLiteral("В&ыйти из программы"), {}, {}, {}, [this] {
         m_frame.close();
       }});
  // Copy needs a selection and nothing else. It does not test for a running project, as paste
  // does, because it leaves the project unchanged.
  add({platform::kCmdEditCopy,
       QStringLiteral("Копировать"),
       QStringLiteral("Ctrl+C; Ctrl+Ins"),
       [] { return !project::CCommon::instance().selection().empty(); },
       {},
       [this] { m_frame.copySelection(); }});
  // canPaste only combines two stored flags, which makes it cheap enough to be asked at every
  // refresh.
  add({platform::kCmdEditPaste,
       QStringLiteral("&Вставить"),
       QStringLiteral("Ctrl+V; Shift+Ins"),
       [this] { return hasPages() && !running() && m_frame.canPaste(); },
       {},
       [this] { m_frame.pasteIntoActivePage(); }});
  // The step named in the tooltip: "Отменить: Перемещение".
  auto stepTip = [](const QString& verb, const QString& step) {
    return step.isEmpty() ? verb : verb + QStringLiteral(": ") + step;
  };
  add({platform::kCmdEditUndo,
       QStringLiteral("Отменить"),
       QStringLiteral("Ctrl+Z"),
       [this] { return !running() && m_frame.canUndo(); },
       {},
       [this] { m_frame.undoEdit(); }});
  // The tip is a function, not a fixed text, because the step it names changes with each edit;
  // refresh() calls it again every time.
  setTip(platform::kCmdEditUndo,
         [this, stepTip] { return stepTip(QStringLiteral("Отменить"), m_frame.undoText()); });
  add({platform::kCmdEditRedo,
       QStringLiteral("Повторить"),
       QStringLiteral("Ctrl+Y; Ctrl+Shift+Z"),
       [this] { return !running() && m_frame.canRedo(); },
       {},
       [this] { m_frame.redoEdit(); }});
  setTip(platform::kCmdEditRedo,
         [this, stepTip] { return stepTip(QStringLiteral("Повторить"), m_frame.redoText()); });
  add({platform::kCmdSelectAll,
       QStringLiteral("Выделить все"),
       {},
       [this] { return m_frame.activePage() && !running(); },
       {},
       [this] { m_frame.selectAllOfActivePage(); }});
  add({platform::kCmdEditCut,
       QStringLiteral("Вырезать"),
       QStringLiteral("Ctrl+X; Shift+Del"),
       [] { return false; },
       {},
       {}});
  // The tick test checks for a page itself. refresh() asks it for disabled commands too, so it is
  // also called when no page is active and the enabled test has already said no.
  add({platform::kCmdSwitchInterface, QStringLiteral("Смена интерфейса"), QStringLiteral("F6"),
       [this] { return m_frame.activePage() != nullptr && !running(); },
       [this] { return m_frame.activePage() && m_frame.activePage()->isOperatorShown(); },
       [this] { m_frame.switchActiveInterface(); }});
  add({views::kCmdWatchAdd, QStringLiteral("Добавить в отладку"), {}, notRunning, {}, [this] {
         m_frame.addSelectionToWatch();
       }});
  add({views::kCmdWatchRemove, QStringLiteral("Убрать из отладки"), {}, notRunning, {}, [this] {
         m_frame.removeSelectionFromWatch();
       }});
  // One command both starts and stops, with the tick showing a running project. For that reason
  // its enabled test does not exclude a run: the command would otherwise switch itself off and the
  // project could not be stopped.
  add({platform::kCmdRunStop, QStringLiteral("Запустить проект"), QStringLiteral("F5"),
       [this] { return hasPages() && !m_frame.startedForAutomation(); }, [] { return running(); },
       [this] {
         // Compile mode turns the start into a build, but only while nothing runs. During a run
         // the same key has to reach runCommand, which is the way to stop.
         if (m_frame.compileMode() && !running())
           m_frame.buildStandaloneProgram();
         else
           m_frame.runCommand();
       }});
  add({platform::kCmdCompileMode,
       QStringLiteral("Cкомпилировать в *.EXE"),
       {},
       pagesIdle,
       // Ticked only while a page exists: without one there is nothing to build.
       [this] { return m_frame.compileMode() && hasPages(); },
       [this] { m_frame.setCompileMode(!m_frame.compileMode()); }});
  add({platform::kCmdSaveConfigOnClose,
       QStringLiteral("Автосохранение параметов"),
       {},
       {},
       [cp] { return cp()->saveConfigOnClose; },
       [cp] { cp()->saveConfigOnClose = !cp()->saveConfigOnClose; }});
  add({platform::kCmdAsDialog,
       QStringLiteral("Как диалоговое окно"),
       {},
       {},
       [cp] { return cp()->asDialog && !cp()->asFullWindowMax; },
       [cp] {
         cp()->asDialog = !cp()->asDialog;
         // Dialog and full window exclude each other, so switching one on clears the other.
         // Switching it off leaves the other alone, and both may be off: from full window, one
         // click gives dialog only, and a second click gives neither.
         if (cp()->asDialog) cp()->asFullWindowMax = false;
       }});
  // The width and height entries exist for their enabled state, which follows the dialog option.
  // They have no run function, so executing them changes nothing.
  add({platform::kCmdDialogWidth,
       QStringLiteral("CX"),
       {},
       [cp] { return cp()->asDialog; },
       {},
       {}});
  add({platform::kCmdDialogHeight,
       QStringLiteral("CY "),
       {},
       [cp] { return cp()->asDialog; },
       {},
       {}});
  add({platform::kCmdAsFullWindow,
       QStringLiteral("Как FullWindow"),
       {},
       {},
       [cp] { return cp()->asFullWindowMax && !cp()->asDialog; },
       [cp] {
         cp()->asFullWindowMax = !cp()->asFullWindowMax;
         // The same exclusion seen from the other side; both places must change together if a
         // third window form is added.
         if (cp()->asFullWindowMax) cp()->asDialog = false;
       }});
  // Alignment belongs to the page commands; the buttons follow the active page.
  const struct {
    // The texts are UTF-8 and the shortcuts plain Latin-1, which is why the loop converts them
    // differently. An empty shortcut string ends as no shortcut, because action() tests for that.
    int id;
    const char* text;
    const char* shortcut;
  } alignments[] = {{platform::kCmdAlignLeft, "По левому краю", "Ctrl+T"},
                    {platform::kCmdAlignCentres, "По центру вертикально", "Ctrl+G"},
                    {platform::kCmdAlignRight, "По правому краю", "Ctrl+B"},
                    {platform::kCmdAlignTop, "По верхней кромке", "Ctrl+U"},
                    {platform::kCmdAlignMiddles, "По центру горизонтально", "Ctrl+J"},
                    {platform::kCmdAlignBottom, "По нижней кромке", "Ctrl+M"},
                    {platform::kCmdSameWidth, "По ширине", "Ctrl+I"},
                    {platform::kCmdSameHeight, "По высоте", "Ctrl+K"},
                    {platform::kCmdDistributeHorizontally, "Равнение по горизонтали", ""},
                    {platform::kCmdDistributeVertically, "Равнение по вертикали", ""}};
  // Enabled while at least two records are selected.
  for (const auto& [id, text, shortcut] : alignments)
    add({id,
         QString::fromUtf8(text),
         QString::fromLatin1(shortcut),
         [this] {
           return m_frame.activePage() && !running() &&
                  project::CCommon::instance().selection().size() >= 2;
         },
         {},
         [this, id = id] { m_frame.alignSelection(id); }});
  // Available during a run as well, since only the presence of a page is tested.
  add({platform::kCmdZoomToFit,
       QStringLiteral("Автомасштаб"),
       {},
       [this] { return m_frame.activePage() != nullptr; },
       {},
       [this] {
         if (auto* page = m_frame.activePage()) page->design()->zoomToFit();
       }});
  add({platform::kCmdStatusBar,
       QStringLiteral("Строка состояния"),
       {},
       {},
       // Shown unless hidden, as the panes: right also before the main window is shown.
       [this] { return !m_frame.statusBar()->isHidden(); },
       [this] { m_frame.statusBar()->setVisible(m_frame.statusBar()->isHidden()); }});
  // The command ids double as the ids of the panes: the same number goes to isPaneVisible and
  // togglePane, so a pane must be known to the frame under its command id.
  const std::pair<int, const char*> panes[] = {
      {platform::kCmdLibraryPane, "Перечень компонентов ВП"},
      {platform::kCmdPropertiesPane, "Настраиваемые свойства"},
      {platform::kCmdProjectPane, "Список добавленных компонентов"},
      {platform::kCmdWatchPane, "Окно отладки"}};
  for (const auto& [id, title] : panes) {
    // A plain copy, because a structured binding cannot be captured by name in a C++17 lambda.
    const int paneId = id;
    add({id,
         QString::fromUtf8(title),
         {},
         notRunning,
         [this, paneId] { return m_frame.isPaneVisible(paneId); },
         [this, paneId] { m_frame.togglePane(paneId); }});
  }
  add({platform::kCmdAlarmPane,
       QStringLiteral("Тревоги"),
       {},
       {},  // the operator's pane: also while the project runs
       [this] { return m_frame.isPaneVisible(platform::kCmdAlarmPane); },
       [this] { m_frame.togglePane(platform::kCmdAlarmPane); }});
  add({platform::kCmdScrollLines,
       QStringLiteral("Видимость полос прокрутки при запущенном проекте"),
       {},
       notRunning,
       [] { return settingFlag(QStringLiteral("bScrollLines")); },
       [] { toggleSettingFlag(QStringLiteral("bScrollLines")); }});
  add({platform::kCmdGridLinkage,
       QStringLiteral("Включить привязку  к сетке"),
       {},
       notRunning,
       [] { return settingFlag(QStringLiteral("bGridLinkage")); },
       [] {
         // The flag is kept twice, in the profile for the next start and in the interaction state
         // that is used while editing. Setting both from one result keeps them equal and makes the
         // change work at once.
         views::interactionState().snapToGrid = toggleSettingFlag(QStringLiteral("bGridLinkage"));
       }});
  add({platform::kCmdFullScreen,
       QStringLiteral("Полноэкранный режим"),
       {},
       {},
       [this] { return m_frame.isFullScreen(); },
       {}});
  add({platform::kCmdFullScreenProgram,
       QStringLiteral("Полноэкранный режим программы"),
       {},
       [] { return false; },
       {},
       {}});
  add({platform::kCmdFullScreenPages,
       QStringLiteral("Полноэкранный режим (постранично)"),
       {},
       [] { return false; },
       {},
       {}});
  // Takes effect at the next start; the port and address are the profile's (webserving.h).
  add({platform::kCmdWebServe,
       QStringLiteral("Веб-интерфейс при запуске"),
       {},
       notRunning,
       [] { return settingFlag(QStringLiteral("bWebServe")); },
       [] { toggleSettingFlag(QStringLiteral("bWebServe")); }});
  add({platform::kCmdOpcTags, QStringLiteral("Теги OPC"), {}, notRunning, {}, [this] {
         showOpcTagBrowser(m_frame);
       }});
  add({platform::kCmdSaveConfiguration,
       QStringLiteral("Сохранить текущую конфигурацию"),
       {},
       notRunning,
       {},
       {}});
  // Unlike the flags above, this one lives in the project state and is not written to the profile
  // here.
  add({platform::kCmdCheckConfiguration,
       QStringLiteral("Проверка конфигурации"),
       {},
       notRunning,
       [] { return state().checkConfiguration; },
       [] { state().checkConfiguration = !state().checkConfiguration; }});
  add({platform::kCmdRepaintPages, QString(), {}, pagesIdle, {}, [this] {
         m_frame.repaintPages();
       }});
  add({platform::kCmdNextPage, QString(), QStringLiteral("Tab"), {}, {}, [this] {
         m_frame.activateNextPage();
       }});
  // The names are found by position, as id minus kFirstVisualStyle. There are nine of them, so the
  // range of ids may not span more than nine, and a new style needs its name at the matching
  // place.
  static const char* styles[] = {"Windows 7",
                                 "Office XP",
                                 "Windows XP",
                                 "Office 2003",
                                 "Visual Studio 2005",
                                 "Office 2007 (синий)",
                                 "Office 2007 (черный)",
                                 "Office 2007 (серебристый)",
                                 "Office 2007 (аква)"};
  for (int id = kFirstVisualStyle; id <= kLastVisualStyle; ++id) {
    add({id,
         QString::fromUtf8(styles[id - kFirstVisualStyle]),
         {},
         {},
         [id] {
           // The tick follows the stored setting, not the click. When nothing is stored, the style
           // with id 215 counts as the current one.
           return platform::profile::getInt(kSettings, QStringLiteral("ApplicationLook"), 215) ==
                  id;
         },
         [this, id] { m_frame.setVisualStyle(id); }});
  }
  add({platform::kCmdHelp, QStringLiteral("Справка"), QStringLiteral("F1"), {}, {}, [this] {
         m_frame.showHelp();
       }});
  // F1 belongs to the entry above only. Qt treats one key on two enabled actions of a window as
  // ambiguous and triggers neither of them.
  add({platform::kCmdHelpButton, QStringLiteral("Справка"), {}, {}, {}, [this] {
         m_frame.showHelp();
       }});
}

// A second entry with the same id replaces the first without notice, so ids have to be unique.
// Reading c.id beside the move is fine: std::move is only a cast, and the contents move in the
// assignment, after the key has been used.
void CommandTable::add(Command c) {
  m_commands[c.id] = std::move(c);
}

// Returns null for an id that is not in the table. The callers below turn that into disabled, not
// ticked and not executed, so an unknown id does no harm.
const Command* CommandTable::find(int id) const {
  auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : &it->second;
}

bool CommandTable::isEnabled(int id) const {
  const Command* c = find(id);
  // The empty function is tested before the call, because calling an empty std::function throws.
  return c && (!c->enabled || c->enabled());
}

bool CommandTable::isChecked(int id) const {
  const Command* c = find(id);
  return c && c->checked && c->checked();
}

// Returns whether the command was accepted, which is also true for one with an empty run function.
bool CommandTable::execute(int id) {
  const Command* c = find(id);
  // Asked afresh because an action's own state dates from the last refresh, and the project may
  // have started or lost its last page since then.
  if (!c || !isEnabled(id)) return false;
  if (c->run) c->run();
  // All actions are brought up to date, not just this one, since one command can change what
  // others depend on: starting the project, for example, disables paste, undo and the alignments.
  refresh();
  return true;
}

// There is one action per id, shared by every menu and button that shows it, so state has to be
// set in one place only. The first caller's parent owns it; on later calls the parent argument is
// ignored. An unknown id gets an action without text, which the refresh below disables.
QAction* CommandTable::action(int id, QObject* parent) {
  auto it = m_actions.find(id);
  if (it != m_actions.end()) return it->second;
  const Command* c = find(id);
  auto* a = new QAction(c ? c->text : QString(), parent);
  // The table separates several shortcuts with "; ", as in "Ctrl+C; Ctrl+Ins", which
  // listFromString splits into two. PortableText makes the key names independent of the user's
  // language.
  if (c && !c->shortcut.isEmpty())
    a->setShortcuts(QKeySequence::listFromString(c->shortcut, QKeySequence::PortableText));
  // Decided once, at creation, from whether the entry has a tick function. refresh() relies on it
  // to leave plain commands unticked.
  if (c && c->checked) a->setCheckable(true);
  // The action is the context object, so the connection ends with it. The lambda also uses the
  // table, which therefore has to live as long as the action can be triggered.
  QObject::connect(a, &QAction::triggered, a, [this, id] { execute(id); });
  m_actions[id] = a;
  // Gives the new action its enabled state, tick and tip at once, instead of leaving it enabled by
  // default until some command runs.
  refresh();
  return a;
}

// Only actions that have been created are visited; commands without one are tested when they are
// executed.
void CommandTable::refresh() {
  for (auto& [id, a] : m_actions) {
    a->setEnabled(isEnabled(id));
    // setChecked emits toggled and changed, never triggered: the check boxes and menus that
    // mirror the action follow it, and the command does not run again.
    if (a->isCheckable()) a->setChecked(isChecked(id));
    // Most actions have no entry here and keep the tip Qt derives from their text.
    if (const auto tip = m_tips.find(id); tip != m_tips.end()) {
      const QString text = tip->second();
      if (a->toolTip() != text) a->setToolTip(text);
    }
  }
}

}  // namespace app
