#pragma once
// Runs scripts of the VBScript subset the system's own scripts use: code is added (parsed once
// and its statements outside procedures run), then named functions run with arguments.
// Objects come only from CreateObject (through the class registry) and addObject; a script has
// no other reach into files, processes or the network.

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "automation/control.h"
#include "automation/variant.h"
#include "script/ast.h"
#include "script/builtins.h"
#include "script/scripterror.h"

namespace script {

class ScriptUi;

// Steps (statements and loop turns) one addCode or run may take unless told otherwise.
// Work on long texts counts too: an operation costs one step more for every kCharactersPerStep
// characters it builds or reads through, so a run's time stays bounded by its steps.
inline constexpr std::uint64_t kDefaultStepBudget = 50'000'000;
inline constexpr qsizetype kCharactersPerStep = 1024;
// How deep expressions, blocks and calls may nest at run time, counted over all engines of the
// thread (kOutOfStackSpace beyond).
inline constexpr int kMaxRunDepth = 1000;
// How many objects CreateObject makes before the next reset.
inline constexpr size_t kMaxCreatedObjects = 256;

class Engine final : private BuiltinHost {
 public:
  // ui answers InputBox and MsgBox; null means defaultScriptUi().
  explicit Engine(ScriptUi* ui = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Parses the text and runs its statements outside procedures. S_OK, or the code of the
  // syntax error (nothing of the text is kept then) or of the runtime error.
  automation::HRESULT addCode(const QString& text);
  // Makes object reachable under name; the object stays the caller's.
  automation::HRESULT addObject(const QString& name, automation::IDispatch* object);
  // Runs a Function or Sub of the added code with these arguments; result gets a Function's
  // value (Empty for a Sub). DISP_E_UNKNOWNNAME with an empty source when there is none.
  automation::HRESULT run(const QString& name, std::span<const automation::Variant> args,
                          automation::Variant* result);
  // Forgets the code, the variables and the error, and destroys the objects CreateObject made.
  void reset();

  // The last failure; cleared by the next addCode or run.
  const ScriptError& error() const { return m_error; }
  bool isRunning() const { return m_running; }
  void setStepBudget(std::uint64_t steps) { m_stepBudget = steps; }
  void setUi(ScriptUi* ui);

 private:
  enum class Flow { Normal, ExitFor, ExitProcedure, Error };
  struct Frame {
    automation::Variant* locals;
  };

  // BuiltinHost
  ScriptUi& ui() override;
  int createObject(const QString& progId, automation::Variant& out) override;

  bool begin();
  automation::HRESULT finish(bool ok);
  void grow();
  void link(Procedure& p);
  int newGlobal(int name);

  bool callProcedure(int index, std::span<automation::Variant> args, automation::Variant& result,
                     int line);
  Flow execBlock(const Block& b, Frame& f);
  Flow exec(const Stmt& s, Frame& f);
  Flow execFor(const Stmt& s, Frame& f);
  bool eval(int e, Frame& f, automation::Variant& out);
  bool evalCall(const Expr& e, Frame& f, automation::Variant& out, bool asStatement);
  bool evalMember(const Expr& e, Frame& f, automation::Variant& out, bool asStatement);
  bool evalArgs(const Expr& e, Frame& f, std::vector<automation::Variant>& args);
  bool objectOf(const Expr& member, Frame& f, automation::IDispatch*& object);
  bool assign(const Expr& target, Frame& f, const automation::Variant& value);
  // `s = s & a & b ...` grown in place; false when the statement has another shape.
  bool appendInPlace(const Stmt& s, Frame& f, Flow& flow);
  bool onlyCalculates(int expr) const;
  automation::Variant* variable(const Expr& e, Frame& f);
  bool countStep(int line);
  // Counts the steps of handling that many characters of text.
  bool countTextWork(qsizetype characters, int line);

  bool fail(int number, int line, const QString& detail = {});
  bool failDispatch(automation::HRESULT h, const Expr& member);
  Flow failFlow(int number, int line) {
    fail(number, line);
    return Flow::Error;
  }

  Program m_prog;
  NameTable m_names;
  std::vector<int> m_globalOfName;     // by name: slot in m_globals, or -1
  std::vector<int> m_procedureOfName;  // by name: index in m_prog.procedures, or -1
  std::vector<automation::Variant> m_globals;
  std::vector<automation::IControl*> m_created;
  std::uint64_t m_generation = 1;
  ScriptUi* m_ui;  // null: defaultScriptUi()
  ScriptError m_error;
  std::uint64_t m_stepBudget = kDefaultStepBudget;
  std::uint64_t m_steps = 0;
  bool m_running = false;
};

}  // namespace script
