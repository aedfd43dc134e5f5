// The evaluating half of the engine: statements, expressions, calls.

#include "script/engine.h"
#include "script/valueops.h"

namespace script {

using automation::HRESULT;
using automation::InvokeKind;
using automation::Variant;

namespace {

const char* descriptionOf(int number) {
  switch (number) {
    case kInvalidCall:
      return "Invalid procedure call or argument";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kOutOfStackSpace:
      return "Out of stack space";
    case kObjectNotSet:
      return "Object variable not set";
    case kObjectRequired:
      return "Object required";
    case kCannotCreateObject:
      return "ActiveX component can't create object";
    case kMemberNotSupported:
      return "Object doesn't support this property or method";
    case kWrongArgumentCount:
      return "Wrong number of arguments or invalid property assignment";
    case kIllegalAssignment:
      return "Illegal assignment";
    case kStepBudgetExhausted:
      return "The script ran out of steps";
    default:
      return "Unknown runtime error";
  }
}

}  // namespace

namespace {

// One count for every engine of the thread: a script may run another engine's script (a script
// control it created), and the stack they share is one.
thread_local int t_runDepth = 0;

// Counts one level of run-time nesting; deeper than kMaxRunDepth is an error, not a crash.
class RunDepth {
 public:
  // Tied to a scope, so the level is given back on every return path, including the failing ones.
  RunDepth() { ++t_runDepth; }
  ~RunDepth() { --t_runDepth; }
  RunDepth(const RunDepth&) = delete;
  RunDepth& operator=(const RunDepth&) = delete;
  // The level just entered is included in the count: with a limit of 1000, level 1000 still runs
  // and level 1001 fails.
  bool tooDeep() const { return t_runDepth > kMaxRunDepth; }
};

// Values that hold no text count as 0, so work on plain numbers adds no text steps.
qsizetype textLength(const Variant& v) {
  const QString* text = v.bstr();
  return text ? text->size() : 0;
}

}  // namespace

// Returns false in all cases, so a caller can record the error and leave in one statement. With a
// detail the text reads like "Type mismatch: 'x'".
bool Engine::fail(int number, int line, const QString& detail) {
  QString text = QString::fromLatin1(descriptionOf(number));
  if (!detail.isEmpty()) text += QStringLiteral(": '%1'").arg(detail);
  m_error = {scriptErrorCode(number), QString::fromLatin1(kRuntimeErrorSource), text, line};
  return false;
}

// Translates the common dispatch failures into the script's own error numbers, so they look the
// same as errors raised by the evaluator. Other codes are kept as they are and reach the caller of
// run or addCode through finish.
bool Engine::failDispatch(HRESULT h, const Expr& member) {
  const QString& name = m_names.spelling(member.name);
  switch (h) {
    case automation::DISP_E_MEMBERNOTFOUND:
    case automation::DISP_E_UNKNOWNNAME:
      return fail(kMemberNotSupported, member.line, name);
    case automation::DISP_E_BADPARAMCOUNT:
      return fail(kWrongArgumentCount, member.line, name);
    case automation::DISP_E_TYPEMISMATCH:
      return fail(kTypeMismatch, member.line, name);
    case automation::DISP_E_OVERFLOW:
      return fail(kOverflow, member.line, name);
    default:
      m_error = {h, QString::fromLatin1(kRuntimeErrorSource),
                 QStringLiteral("Object method failed: '%1'").arg(name), member.line};
      return false;
  }
}

// With a budget of 3 the steps 1 to 3 pass and the fourth fails. The count stays above the budget,
// so nothing later in the same run can pass either.
bool Engine::countStep(int line) {
  return ++m_steps <= m_stepBudget || fail(kStepBudgetExhausted, line);
}

bool Engine::countTextWork(qsizetype characters, int line) {
  // Whole units are charged: 1023 characters cost nothing, 2048 cost 2 steps.
  m_steps += static_cast<std::uint64_t>(characters / kCharactersPerStep);
  return m_steps <= m_stepBudget || fail(kStepBudgetExhausted, line);
}

// Each call gets its own array of locals, which is what makes recursion work. Slot 0 holds the
// function's value and the arguments start at slot 1, so a call with two arguments fills slots 1
// and 2 and the other locals follow.
bool Engine::callProcedure(int index, std::span<Variant> args, Variant& result, int line) {
  Procedure& p = m_prog.procedures[static_cast<size_t>(index)];
  if (args.size() != static_cast<size_t>(p.paramCount))
    return fail(kWrongArgumentCount, line, m_names.spelling(p.name));
  RunDepth depth;
  if (depth.tooDeep()) return fail(kOutOfStackSpace, line);
  // Binding is done on the first call after a change of generation. It must precede the allocation
  // below, since link may change slotCount.
  if (p.linkedGeneration != m_generation) link(p);
  std::vector<Variant> locals(static_cast<size_t>(p.slotCount));
  // The parameters are slots of this call, so assigning to one in the body does not write to the
  // caller's args.
  for (size_t i = 0; i < args.size(); ++i) locals[i + 1] = args[i].value();
  Frame frame{locals.data()};
  // An ExitProcedure flow has done its work once the block has ended, so everything except Error
  // counts as a normal return.
  if (execBlock(p.body, frame) == Flow::Error) return false;
  // A function that never sets its value returns the default Variant its slot started with.
  result = p.isFunction ? std::move(locals[0]) : Variant();
  return true;
}

Engine::Flow Engine::execBlock(const Block& b, Frame& f) {
  RunDepth depth;
  if (depth.tooDeep()) {
    const int first = b.count ? m_prog.blockItems[static_cast<size_t>(b.begin)] : -1;
    return failFlow(kOutOfStackSpace,
                    first >= 0 ? m_prog.stmts[static_cast<size_t>(first)].line : 0);
  }
  for (int i = 0; i < b.count; ++i) {
    // Blocks hold positions in blockItems, which in turn hold statement indexes. The reference
    // stays valid during exec, because addCode is refused while a script runs and the statements
    // cannot move.
    const Stmt& s =
        m_prog.stmts[static_cast<size_t>(m_prog.blockItems[static_cast<size_t>(b.begin + i)])];
    const Flow flow = exec(s, f);
    // Exits and errors end the block at once and are passed up until a loop or a call takes them.
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

Engine::Flow Engine::exec(const Stmt& s, Frame& f) {
  // The step is charged before the statement does anything, so a statement beyond the budget has
  // no effect.
  if (!countStep(s.line)) return Flow::Error;
  switch (s.kind) {
    case StmtKind::Assign:
    case StmtKind::SetAssign: {
      // True means the statement is finished, with success or failure given in flow. False means
      // nothing was changed and the general path below runs it from the start.
      if (Flow flow = Flow::Normal; s.kind == StmtKind::Assign && appendInPlace(s, f, flow))
        return flow;
      Variant value;
      if (!eval(s.value, f, value)) return Flow::Error;
      // Checked before assign, so a Set with a value that is no object leaves the target as it
      // was.
      if (s.kind == StmtKind::SetAssign && value.value().type() != automation::VT_DISPATCH)
        return failFlow(kObjectRequired, s.line);
      // The value is already computed when assign evaluates the target's object and arguments, so
      // calls on the right-hand side run first.
      return assign(m_prog.exprs[static_cast<size_t>(s.target)], f, value) ? Flow::Normal
                                                                           : Flow::Error;
    }
    case StmtKind::Call: {
      Variant ignored;
      return evalCall(m_prog.exprs[static_cast<size_t>(s.target)], f, ignored, true) ? Flow::Normal
                                                                                     : Flow::Error;
    }
    case StmtKind::If:
      for (int i = 0; i < s.clausesCount; ++i) {
        const IfClause& c = m_prog.clauses[static_cast<size_t>(s.clausesBegin + i)];
        // A negative condition marks a clause without a test, which is taken as soon as it is
        // reached. Clauses after the first one taken are not evaluated.
        if (c.condition >= 0) {
          Variant v;
          if (!eval(c.condition, f, v)) return Flow::Error;
          bool truth = false;
          if (const int e = toCondition(v, truth))
            return failFlow(e, m_prog.exprs[static_cast<size_t>(c.condition)].line);
          if (!truth) continue;
        }
        return execBlock(c.body, f);
      }
      return Flow::Normal;
    case StmtKind::For:
      return execFor(s, f);
    // A declaration costs its step but does nothing else at run time; link has already bound the
    // variables.
    case StmtKind::Dim:
      return Flow::Normal;
    case StmtKind::ExitProcedure:
      return Flow::ExitProcedure;
    case StmtKind::ExitFor:
      return Flow::ExitFor;
  }
  return Flow::Normal;
}

// The limit and the step are evaluated once; the variable is read back each turn, so the body
// may change it.
Engine::Flow Engine::execFor(const Stmt& s, Frame& f) {
  const Expr& var = m_prog.exprs[static_cast<size_t>(s.target)];
  Variant start, limit, step = Variant::i4(1), raw;
  // Adding 0 puts each bound through the same addition the counter will use, so a value that
  // cannot be added fails here, at the line of its own expression, and not in the middle of the
  // loop.
  const auto number = [&](int e, Variant& out) {
    if (!eval(e, f, raw)) return false;
    if (const int err = applyBinary(Op::Add, raw, Variant::i4(0), out))
      return fail(err, m_prog.exprs[static_cast<size_t>(e)].line);
    return true;
  };
  // The bounds are read before the variable is set: "For i = 1 To i" with i at 5 counts to 5.
  if (!number(s.value, start) || !number(s.limit, limit)) return Flow::Error;
  if (s.step >= 0 && !number(s.step, step)) return Flow::Error;
  Variant negative;
  applyBinary(Op::Less, step, Variant::i4(0), negative);
  // A negative step turns the test round: "For i = 3 To 1 Step -1" goes on while i >= 1. A step of
  // 0 uses the upward test, and the step budget then bounds the loop.
  const Op keepGoing = negative.toBool() ? Op::GreaterEqual : Op::LessEqual;
  if (!assign(var, f, start)) return Flow::Error;
  for (;;) {
    Variant* counter = variable(var, f);
    if (!counter) return failFlow(kIllegalAssignment, s.line);
    Variant inRange;
    if (const int e = applyBinary(keepGoing, *counter, limit, inRange)) return failFlow(e, s.line);
    // The test comes before the body, so "For i = 5 To 1" runs no turn and leaves i at 5. "For i =
    // 1 To 3" runs three turns and leaves i at 4.
    if (!inRange.toBool()) return Flow::Normal;
    const Flow flow = execBlock(s.body, f);
    // Handled here, so an Exit For ends the innermost loop alone; the other flows go on to the
    // enclosing block.
    if (flow == Flow::ExitFor) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
    // Charged for the turn itself, so a loop with an empty body also comes to an end when the
    // budget does.
    if (!countStep(s.line)) return Flow::Error;
    counter = variable(var, f);
    Variant next;
    if (const int e = applyBinary(Op::Add, *counter, step, next)) return failFlow(e, s.line);
    *counter = std::move(next);
  }
}

// Gives null for names bound to procedures, built-in functions or constants, which have no
// storage; assign and execFor report that as an illegal assignment. The pointer refers straight
// into the locals or m_globals, so writing through it changes the variable.
Variant* Engine::variable(const Expr& e, Frame& f) {
  if (e.binding == Binding::Local) return &f.locals[e.slot];
  if (e.binding == Binding::Global) return &m_globals[static_cast<size_t>(e.slot)];
  return nullptr;
}

// Whether evaluating the expression can run no script code (no procedure, no object, no dialog),
// so it cannot assign any variable. Nesting is bounded by the parser.
bool Engine::onlyCalculates(int index) const {
  const Expr& e = m_prog.exprs[static_cast<size_t>(index)];
  switch (e.kind) {
    case ExprKind::Constant:
      return true;
    case ExprKind::Name:
      if (e.binding == Binding::Local || e.binding == Binding::Global ||
          e.binding == Binding::Constant)
        return !e.hasArgs;
      if (e.binding != Binding::Builtin || !builtinOnlyCalculates(e.slot)) return false;
      for (int i = 0; i < e.argsCount; ++i)
        if (!onlyCalculates(m_prog.args[static_cast<size_t>(e.argsBegin + i)])) return false;
      return true;
    case ExprKind::Member:
      return false;
    case ExprKind::Unary:
      return onlyCalculates(e.left);
    case ExprKind::Binary:
      return onlyCalculates(e.left) && onlyCalculates(e.right);
  }
  return false;
}

// A text built in a loop (`s = s & i & ","`, `s = s & (i Mod 10)`) would be copied whole at every
// turn, so building it cost the square of its length. When the variable holds text and no other
// operand can run script code (which could change the variable meanwhile), the operands are
// evaluated and turned into text one by one, in the order and with the errors of the general
// path, and then added to the text in place.
bool Engine::appendInPlace(const Stmt& s, Frame& f, Flow& flow) {
  const Expr& target = m_prog.exprs[static_cast<size_t>(s.target)];
  if (target.kind != ExprKind::Name || target.hasArgs) return false;
  Variant* text = variable(target, f);
  if (!text || text->type() != automation::VT_BSTR) return false;
  // The operands after the variable, the last one first (concatenation groups to the left).
  constexpr int kMaxOperands = 8;
  int operands[kMaxOperands];
  int count = 0;
  int at = s.value;
  for (;;) {
    const Expr& e = m_prog.exprs[static_cast<size_t>(at)];
    if (e.kind == ExprKind::Binary && e.op == Op::Concat) {
      if (count == kMaxOperands || !onlyCalculates(e.right)) return false;
      operands[count++] = e.right;
      at = e.left;
      continue;
    }
    if (e.kind != ExprKind::Name || e.hasArgs || e.binding != target.binding ||
        e.slot != target.slot || count == 0)
      return false;
    break;
  }
  QString tail;
  for (int i = count - 1; i >= 0; --i) {
    Variant value;
    if (!eval(operands[i], f, value)) return flow = Flow::Error, true;
    // An object has no text: the general path gives the error (evaluating again changes
    // nothing, as nothing here ran any code).
    if (value.value().type() == automation::VT_DISPATCH) return false;
    QString piece;
    if (const int e = toText(value, piece))
      return flow = failFlow(e, m_prog.exprs[static_cast<size_t>(s.value)].line), true;
    tail += piece;
  }
  const int line = m_prog.exprs[static_cast<size_t>(s.value)].line;
  if (text->bstr()->size() + tail.size() > kMaxTextLength)
    return flow = failFlow(kOutOfMemory, line), true;
  if (!countTextWork(tail.size(), line)) return flow = Flow::Error, true;
  text->appendText(tail);
  flow = Flow::Normal;
  return true;
}

bool Engine::assign(const Expr& target, Frame& f, const Variant& value) {
  if (target.kind == ExprKind::Name) {
    Variant* v = variable(target, f);
    if (!v) return fail(kIllegalAssignment, target.line, m_names.spelling(target.name));
    // An argument list after a variable would be an array index, and arrays are not supported.
    if (target.hasArgs) return fail(kTypeMismatch, target.line, m_names.spelling(target.name));
    *v = value.value();
    return true;
  }
  automation::IDispatch* object = nullptr;
  if (!objectOf(target, f, object)) return false;
  std::vector<Variant> args;
  if (!evalArgs(target, f, args)) return false;
  // A property put takes the new value as the last argument, after the indexes: "obj.Item(1) = x"
  // passes 1 and then x.
  args.push_back(value.value());
  automation::DISPID id = 0;
  HRESULT h = object->getIdOfName(m_names.spelling(target.name), &id);
  if (automation::succeeded(h)) h = object->invoke(id, InvokeKind::PropertyPut, args, nullptr);
  return automation::succeeded(h) || failDispatch(h, target);
}

// Evaluates from left to right and stops at the first failure, so later arguments are not
// evaluated then.
bool Engine::evalArgs(const Expr& e, Frame& f, std::vector<Variant>& args) {
  args.resize(static_cast<size_t>(e.argsCount));
  for (int i = 0; i < e.argsCount; ++i)
    if (!eval(m_prog.args[static_cast<size_t>(e.argsBegin + i)], f, args[static_cast<size_t>(i)]))
      return false;
  return true;
}

bool Engine::objectOf(const Expr& member, Frame& f, automation::IDispatch*& object) {
  Variant holder;
  if (!eval(member.left, f, holder)) return false;
  // Two failures are told apart: a value that is no object gives "Object required", while an
  // object value that points to nothing gives "Object variable not set" below.
  if (holder.value().type() != automation::VT_DISPATCH)
    return fail(kObjectRequired, member.line, m_names.spelling(member.name));
  object = holder.toDispatch();
  return object || fail(kObjectNotSet, member.line);
}

// A member read as a value is a property get first; one called as a statement is a method call
// first. Either falls back to the other kind when the object does not serve the first.
bool Engine::evalMember(const Expr& e, Frame& f, Variant& out, bool asStatement) {
  automation::IDispatch* object = nullptr;
  if (!objectOf(e, f, object)) return false;
  std::vector<Variant> args;
  // Arguments are evaluated before the name is looked up, so their calls have run even if the
  // object turns out not to have the member.
  if (!evalArgs(e, f, args)) return false;
  automation::DISPID id = 0;
  HRESULT h = object->getIdOfName(m_names.spelling(e.name), &id);
  if (automation::failed(h)) return failDispatch(h, e);
  const InvokeKind first = asStatement ? InvokeKind::Method : InvokeKind::PropertyGet;
  const InvokeKind second = asStatement ? InvokeKind::PropertyGet : InvokeKind::Method;
  h = object->invoke(id, first, args, &out);
  // Tried again for this one code alone. After any other failure the first kind may already have
  // done some work, and a second call could repeat it.
  if (h == automation::DISP_E_MEMBERNOTFOUND) h = object->invoke(id, second, args, &out);
  return automation::succeeded(h) || failDispatch(h, e);
}

bool Engine::evalCall(const Expr& e, Frame& f, Variant& out, bool asStatement) {
  if (e.kind == ExprKind::Member) return evalMember(e, f, out, asStatement);
  // Recovers the index from the element's place in m_prog.exprs, so e must refer into that vector
  // and not to a copy.
  if (e.kind != ExprKind::Name) return eval(static_cast<int>(&e - m_prog.exprs.data()), f, out);
  switch (e.binding) {
    case Binding::Procedure: {
      std::vector<Variant> args;
      // The number of arguments is checked inside callProcedure, after all of them have been
      // evaluated.
      return evalArgs(e, f, args) && callProcedure(e.slot, args, out, e.line);
    }
    case Binding::Builtin: {
      std::vector<Variant> args;
      if (!evalArgs(e, f, args)) return false;
      if (!builtinTakes(e.slot, args.size()))
        return fail(kWrongArgumentCount, e.line, QString::fromLatin1(builtinName(e.slot)));
      // The engine passes itself as the host, through which built-in functions reach the input and
      // message boxes and createObject.
      if (const int err = callBuiltin(e.slot, args, *this, out))
        return fail(err, e.line, QString::fromLatin1(builtinName(e.slot)));
      // The first argument counts for functions that read it through, and the result counts for
      // all of them, so making long texts uses up the budget too.
      const qsizetype read = builtinReadsWholeText(e.slot) ? textLength(args[0]) : 0;
      return countTextWork(read + textLength(out), e.line);
    }
    case Binding::Constant:
      if (asStatement || e.hasArgs) return fail(kTypeMismatch, e.line, m_names.spelling(e.name));
      out = constantValue(e.slot);
      return true;
    default: {
      // A variable: calling it (or indexing it, arrays are not supported) is a type mismatch,
      // which is also what a call of an undefined procedure gives.
      if (asStatement || e.hasArgs) return fail(kTypeMismatch, e.line, m_names.spelling(e.name));
      const Variant* v = variable(e, f);
      if (!v) return fail(kTypeMismatch, e.line, m_names.spelling(e.name));
      out = *v;
      return true;
    }
  }
}

bool Engine::eval(int index, Frame& f, Variant& out) {
  const Expr& e = m_prog.exprs[static_cast<size_t>(index)];
  switch (e.kind) {
    case ExprKind::Constant:
      out = m_prog.constants[static_cast<size_t>(e.slot)];
      return true;
    case ExprKind::Name:
      // Plain variables are read here without counting a nesting level, since reading one cannot
      // recurse.
      if (!e.hasArgs && (e.binding == Binding::Local || e.binding == Binding::Global)) {
        out = *variable(e, f);
        return true;
      }
      // Names with arguments, and names bound to procedures, built-in functions or constants, are
      // handled by evalCall like members.
      [[fallthrough]];
    case ExprKind::Member: {
      RunDepth depth;
      if (depth.tooDeep()) return fail(kOutOfStackSpace, e.line);
      return evalCall(e, f, out, false);
    }
    case ExprKind::Unary: {
      RunDepth depth;
      if (depth.tooDeep()) return fail(kOutOfStackSpace, e.line);
      Variant a;
      if (!eval(e.left, f, a)) return false;
      if (const int err = applyUnary(e.op, a, out)) return fail(err, e.line);
      return countTextWork(textLength(a), e.line);
    }
    case ExprKind::Binary: {
      RunDepth depth;
      if (depth.tooDeep()) return fail(kOutOfStackSpace, e.line);
      Variant a, b;
      // Both sides are evaluated before the operator is looked at, so no operator skips its right
      // side because of the left one.
      if (!eval(e.left, f, a) || !eval(e.right, f, b)) return false;
      if (const int err = applyBinary(e.op, a, b, out)) return fail(err, e.line);
      // A concatenation copies both into its result; the other operators read texts through
      // (a comparison, a conversion to a number).
      return countTextWork(e.op == Op::Concat ? textLength(out) : textLength(a) + textLength(b),
                           e.line);
    }
  }
  return false;
}

}  // namespace script
