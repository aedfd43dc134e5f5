/*
 * Builds the two right-click menus as plain lists of items, from the current selection, the kind
 * of view and the run state, then shows such a list and gives back the number of the command
 * chosen. No command is carried out here. The installed frame hooks supply extra items and enabled
 * states, and an installed runner takes the place of the QMenu one; both live in function statics
 * for the life of the program.
 */
#include "views/contextmenu.h"

#include <QMenu>

#include "project/common.h"
#include "project/library.h"
#include "project/pagerecord.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/basic.h"
#include "views/framehooks.h"

namespace views {

namespace {

FrameHooks& hooks() {
  static FrameHooks h;
  return h;
}

MenuRunner& runner() {
  static MenuRunner r;
  return r;
}

MenuItem item(int command, const char* text, bool enabled = true) {
  MenuItem i;
  i.command = command;
  i.text = QString::fromUtf8(text);
  i.enabled = enabled;
  return i;
}

MenuItem submenu(const QString& text, Menu items) {
  MenuItem i;
  i.text = text;
  i.submenu = std::move(items);
  return i;
}

// With no hook installed a command counts as enabled, so the page menu stays usable without a
// frame.
bool frameEnables(int command) {
  const FrameHooks& h = frameHooks();
  return !h.enabled || h.enabled(command);
}

void fill(QMenu& qmenu, const Menu& menu) {
  for (const MenuItem& i : menu) {
    // Submenus are tested first because their command is 0, just like a separator's. An item with
    // neither a command nor children becomes a separator whatever its text, so the builders add a
    // submenu only when it has entries.
    if (!i.submenu.empty()) {
      fill(*qmenu.addMenu(i.text), i.submenu);
    } else if (i.command == 0) {
      qmenu.addSeparator();
    } else {
      QAction* a = qmenu.addAction(i.text);
      a->setData(i.command);
      a->setEnabled(i.enabled);
      // Checkable only when checked, so an unchecked item shows no empty box.
      a->setCheckable(i.checked);
      a->setChecked(i.checked);
    }
  }
}

int runQMenu(const Menu& menu, QPoint globalPosition) {
  QMenu qmenu;
  fill(qmenu, menu);
  QAction* chosen = qmenu.exec(globalPosition);
  // A dismissed menu gives a null action, answered as 0, which fill() never gives to an action.
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

Menu componentMenu(const CBasic& view) {
  project::CCommon& common = view.session().common();
  const std::vector<int>& sel = common.selection();
  Menu m;
  if (sel.empty() || !common.isValidIndex(sel.front())) return m;
  const project::ComponentRecord& current = common.record(sel.front());
  m.push_back(item(kCmdEditComponent, "Редактировать компонент"));
  m.push_back(item(kCmdShowProperties, "Настраиваемые свойства"));
  // A group box gets neither watch command. With several records selected, the first one's flag
  // decides which of the two is offered.
  if (!current.isGroupBox())
    m.push_back(current.isDebug ? item(kCmdWatchRemove, "Убрать из отладки")
                                : item(kCmdWatchAdd, "Добавить в отладку"));
  m.push_back({});
  if (view.isOperatorView()) {
    m.push_back(submenu(QStringLiteral("Порядок"), {item(kCmdBringToFront, "На передний план"),
                                                    item(kCmdSendToBack, "На задний план")}));
    m.push_back({});
  }
  if (sel.size() == 1) {
    const int twin = view.twinRecord(sel.front());
    if (twin >= 0) {
      // The entry appears whenever a twin exists, but is greyed while that twin has no live
      // control.
      m.push_back(item(kCmdFindTwin, "Найти второй вид", common.record(twin).hasLiveControl()));
      m.push_back({});
    }
  }
  m.push_back(item(kCmdDelete, "Удалить"));
  m.push_back({});
  m.push_back(item(kCmdCopy, "Копировать"));
  return m;
}

Menu pageMenu(const CBasic& view) {
  Menu m;
  if (const FrameHooks& h = frameHooks(); h.pageSubmenu) {
    Menu frameItems = h.pageSubmenu();
    if (!frameItems.empty()) m.assign(frameItems.begin() + 1, frameItems.end());
  }
  m.push_back(item(platform::kCmdRunStop, "Запуск\\остановка проекта",
                   frameEnables(platform::kCmdRunStop)));
  if (!view.isOperatorView())
    m.push_back(item(platform::kCmdGroupComment, "Групповой комментарий"));
  m.push_back({});
  m.push_back(item(platform::kCmdEditCopy, "Копировать", frameEnables(platform::kCmdEditCopy)));
  m.push_back(
      item(platform::kCmdPasteAtPoint, "Вставить", frameEnables(platform::kCmdPasteAtPoint)));
  m.push_back({});
  // A running project ends the menu here, so the list of pages is left out along with the library
  // groups.
  if (view.session().state().running) return m;
  const project::Library& library = project::library();
  for (const project::LibraryGroup& g : library.groups()) {
    Menu entries;
    for (int index : library.entriesOfGroup(g.group)) {
      const project::LibraryEntry* e = library.entry(index);
      // The range holds indexes 0 to 299 (1523 - 1224). Index 300 would give 1524, which already
      // means the first page.
      if (!e || index > kCmdPlaceLast - kCmdPlaceFirst) continue;
      if (view.isOperatorView() ? !e->inOperate : !e->inDesign) continue;
      MenuItem i;
      i.command = kCmdPlaceFirst + index;
      i.text = e->name;
      entries.push_back(i);
    }
    if (!entries.empty()) m.push_back(submenu(g.name, std::move(entries)));
  }
  Menu pages;
  const auto& table = view.session().pages();
  // The same kind of limit: 1624 - 1524 allows pages 0 to 100, and later pages are not listed.
  for (size_t p = 0; p < table.size() && p <= kCmdConnectorLast - kCmdConnectorFirst; ++p) {
    MenuItem i;
    i.command = kCmdConnectorFirst + static_cast<int>(p);
    i.text = table[p].name;
    pages.push_back(i);
  }
  if (!pages.empty()) m.push_back(submenu(QStringLiteral("Страницы"), std::move(pages)));
  return m;
}

void setFrameHooks(FrameHooks h) {
  hooks() = std::move(h);
}

const FrameHooks& frameHooks() {
  return hooks();
}

void setMenuRunner(MenuRunner r) {
  runner() = std::move(r);
}

int runMenu(const Menu& menu, QPoint globalPosition) {
  if (menu.empty()) return 0;
  return runner() ? runner()(menu, globalPosition) : runQMenu(menu, globalPosition);
}

}  // namespace views
