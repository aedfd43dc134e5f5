#pragma once
// The main frame's commands: id, text, shortcut, when each is enabled or marked, and what it does.
// The ribbon and the accelerators are built from this one table.

#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QObject;

namespace app {

class CMainFrame;

struct Command {
  int id = 0;
  QString text;
  QString shortcut;               // keys separated by "; ", the first one shown
  std::function<bool()> enabled;  // null: always
  std::function<bool()> checked;  // null: not a check command
  std::function<void()> run;      // null: no effect
};

class CommandTable {
 public:
  explicit CommandTable(CMainFrame& frame);

  const Command* find(int id) const;
  bool isEnabled(int id) const;
  bool isChecked(int id) const;
  // Runs the command when it is enabled; false otherwise.
  bool execute(int id);

  // One action per command, kept in step by refresh().
  QAction* action(int id, QObject* parent);
  void refresh();

 private:
  void add(Command c);
  // A tooltip that changes (the step undo would take), followed on refresh; others show the text.
  void setTip(int id, std::function<QString()> tip) { m_tips[id] = std::move(tip); }
  CMainFrame& m_frame;
  std::map<int, Command> m_commands;
  std::map<int, QAction*> m_actions;
  std::map<int, std::function<QString()>> m_tips;
};

}  // namespace app
