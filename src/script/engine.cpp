/*
 * Keeps an engine's state and drives its entry points: taking in code, naming outside objects,
 * starting a procedure by name and binding names. addCode and run both pass through begin, which
 * refuses a second entry and clears the last error, and finish, which turns the outcome into a
 * result code. Names are interned as small numbers, and two tables indexed by them give the global
 * or procedure a name stands for. Adding code or an object raises m_generation, which makes
 * procedures bound earlier go through link again before their next call.
 */
#include "script/engine.h"

#include <unordered_map>

#include "automation/classregistry.h"
#include "script/parser.h"
#include "script/scriptui.h"

namespace script {

using automation::HRESULT;
using automation::Variant;

Engine::Engine(ScriptUi* ui) : m_ui(ui) {}

Engine::~Engine() {
  reset();
}

void Engine::setUi(ScriptUi* ui) {
  m_ui = ui;
}

ScriptUi& Engine::ui() {
  return m_ui ? *m_ui : defaultScriptUi();
}

void Engine::reset() {
  // A running script holds references into the program and the variables, so a reset from inside a
  // run does nothing.
  if (m_running) return;
  // Variables go first: they may still point at the objects destroyed next.
  m_globals.clear();
  m_globalOfName.clear();
  m_procedureOfName.clear();
  m_prog.clear();
  m_names.clear();
  for (automation::IControl* c : m_created) c->destroyControl();
  m_created.clear();
  m_error = {};
  ++m_generation;
}

bool Engine::begin() {
  if (m_running) {
    m_error = {automation::E_FAIL, QString::fromLatin1(kRuntimeErrorSource),
               QStringLiteral("The script is already running"), 0};
    return false;
  }
  m_error = {};
  m_running = true;
  m_steps = 0;
  return true;
}

// Must follow each successful begin, or m_running stays set and later calls are refused. For a
// failure m_error has to be filled in first, since its code becomes the result.
HRESULT Engine::finish(bool ok) {
  m_running = false;
  return ok ? automation::S_OK : m_error.code;
}

// Interning a name does not touch the two tables, so they are padded before being indexed by name.
// If parsing takes the names from 10 to 13, entries 10 to 12 start as -1, meaning unbound.
void Engine::grow() {
  const size_t n = static_cast<size_t>(m_names.size());
  if (m_globalOfName.size() < n) m_globalOfName.resize(n, -1);
  if (m_procedureOfName.size() < n) m_procedureOfName.resize(n, -1);
}

// May move m_globals, which would break pointers to variables. That cannot happen during a run:
// addObject is refused then, and link makes globals for top-level code alone, before its first
// statement.
int Engine::newGlobal(int name) {
  m_globals.emplace_back();
  return m_globalOfName[static_cast<size_t>(name)] = static_cast<int>(m_globals.size()) - 1;
}

HRESULT Engine::addCode(const QString& text) {
  if (!begin()) return m_error.code;
  // The sizes before parsing let a name clash cut the program back to what it was.
  const Program::Sizes before = m_prog.sizes();
  int top = -1;
  if (!parseText(text, m_prog, m_names, &top, m_error)) return finish(false);
  grow();
  for (size_t i = before.procedures + 1; i < m_prog.procedures.size(); ++i) {
    const Procedure& p = m_prog.procedures[i];
    int& slot = m_procedureOfName[static_cast<size_t>(p.name)];
    // A name stands for one procedure or one global. The slot test also catches two procedures of
    // the same name within this text.
    if (slot >= 0 || m_globalOfName[static_cast<size_t>(p.name)] >= 0) {
      m_error = {scriptErrorCode(kNameRedefined), QString::fromLatin1(kCompileErrorSource),
                 QStringLiteral("Name redefined"), p.line};
      // The entries set so far were all -1 before this text, or the check above would have stopped
      // at them, so -1 restores them.
      for (size_t j = before.procedures + 1; j < i; ++j)
        m_procedureOfName[static_cast<size_t>(m_prog.procedures[j].name)] = -1;
      m_prog.truncate(before);
      return finish(false);
    }
    slot = static_cast<int>(i);
  }
  ++m_generation;
  Procedure& unit = m_prog.procedures[static_cast<size_t>(top)];
  // Has to come before the locals are allocated, because it computes slotCount.
  link(unit);
  std::vector<Variant> locals(static_cast<size_t>(unit.slotCount));
  Frame frame{locals.data()};
  return finish(execBlock(unit.body, frame) != Flow::Error);
}

HRESULT Engine::addObject(const QString& name, automation::IDispatch* object) {
  if (m_running || !object) return automation::E_INVALIDARG;
  const int id = m_names.intern(name);
  grow();
  int slot = m_globalOfName[static_cast<size_t>(id)];
  // A name that already has a global keeps its slot, so adding an object under it replaces the old
  // value.
  if (slot < 0) slot = newGlobal(id);
  m_globals[static_cast<size_t>(slot)] = Variant::dispatch(object);
  ++m_generation;
  return automation::S_OK;
}

HRESULT Engine::run(const QString& name, std::span<const Variant> args, Variant* result) {
  if (!begin()) return m_error.code;
  const int id = m_names.find(name);
  // A name known only from a text that failed to parse has no entry yet.
  const int index = id < 0 || static_cast<size_t>(id) >= m_procedureOfName.size()
                        ? -1
                        : m_procedureOfName[static_cast<size_t>(id)];
  if (index < 0) {
    // Not the script's failure: the caller named a function the code does not have.
    m_error = {automation::DISP_E_UNKNOWNNAME, QString(),
               QStringLiteral("Unknown name: '%1'").arg(name), 0};
    return finish(false);
  }
  std::vector<Variant> values;
  values.reserve(args.size());
  for (const Variant& a : args) values.push_back(a.value());
  Variant r;
  const bool ok = callProcedure(index, values, r, 0);
  // On failure the caller's result is left untouched.
  if (ok && result) *result = r;
  return finish(ok);
}

// Decides once per generation what each name of the procedure stands for: its own locals first,
// then global variables, procedures, built-in functions and constants. A name that is none of
// these becomes a global in top-level code and a local of its own in a procedure.
void Engine::link(Procedure& p) {
  grow();
  std::unordered_map<int, int> implicitLocals;
  int slotTotal = p.declaredSlots;
  for (const auto& [first, last] : p.exprRanges) {
    for (int i = first; i < last; ++i) {
      Expr& e = m_prog.exprs[static_cast<size_t>(i)];
      if (e.kind != ExprKind::Name) continue;
      const size_t id = static_cast<size_t>(e.name);
      if (!p.isTopLevel) {
        // Within a function its own name with arguments is a recursive call; without arguments it
        // goes on to the lookups below.
        if (p.isFunction && e.name == p.name && e.hasArgs) {
          e.binding = Binding::Procedure;
          e.slot = m_procedureOfName[id];
          continue;
        }
        if (auto it = p.declaredLocals.find(e.name); it != p.declaredLocals.end()) {
          e.binding = Binding::Local;
          e.slot = it->second;
          continue;
        }
      }
      int index = -1;
      if ((index = m_globalOfName[id]) >= 0) {
        e.binding = Binding::Global;
      } else if ((index = m_procedureOfName[id]) >= 0) {
        e.binding = Binding::Procedure;
      } else if ((index = builtinIndex(m_names.spelling(e.name))) >= 0) {
        e.binding = Binding::Builtin;
      } else if ((index = constantIndex(m_names.spelling(e.name))) >= 0) {
        e.binding = Binding::Constant;
      } else if (p.isTopLevel) {
        e.binding = Binding::Global;
        index = newGlobal(e.name);
      } else {
        e.binding = Binding::Local;
        // With 3 declared slots the first unknown name gets slot 3 and the total becomes 4; a
        // second use of that name finds slot 3 again and adds nothing.
        index = implicitLocals.try_emplace(e.name, slotTotal).first->second;
        if (index == slotTotal) ++slotTotal;
      }
      e.slot = index;
    }
  }
  p.slotCount = slotTotal;
  p.linkedGeneration = m_generation;
}

// Returns 0 or a script error number. The control is recorded in m_created so that reset can
// destroy it.
int Engine::createObject(const QString& progId, Variant& out) {
  if (m_created.size() >= kMaxCreatedObjects) return kCannotCreateObject;
  platform::Guid clsid;
  automation::IClassFactory* factory = nullptr;
  if (automation::failed(automation::classes::clsidFromProgId(progId, &clsid)) ||
      automation::failed(automation::classes::getClassObject(clsid, &factory)) || !factory)
    return kCannotCreateObject;
  automation::ControlCreateParams params;
  params.visible = false;
  params.windowName = progId;
  automation::IControl* control = nullptr;
  if (automation::failed(factory->createControl(params, &control)) || !control)
    return kCannotCreateObject;
  automation::IDispatch* dispatch = control->dispatch();
  if (!dispatch) {
    // This control is not in m_created yet, so reset would not reach it; it is destroyed here.
    control->destroyControl();
    return kCannotCreateObject;
  }
  m_created.push_back(control);
  out = Variant::dispatch(dispatch);
  return 0;
}

}  // namespace script
