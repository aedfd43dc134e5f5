/*
 * Turns a formula's text into a table of nodes and works out its value for four inputs.
 * Formula::parse runs a FormulaParser over the text; its methods call each other from the loosest
 * operator down to single values, and each returns the index of the node it added, or -1 after an
 * error. Children are added before their parent, and the index that choice returns to run becomes
 * the root. Formula::evaluate then walks the table from that root through eval, where an empty
 * result stands for a value that cannot be given and travels up to the caller.
 */
#include "components/measurement/core/formula.h"

#include <cmath>
#include <numbers>
#include <span>

namespace measurement {

namespace {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

struct Function1 {
  const char* name;
  Fn1 fn;
};
struct Function2 {
  const char* name;
  Fn2 fn;
};

double sign(double x) {
  return x > 0 ? 1 : x < 0 ? -1 : 0;
}

// A call node stores its position in this table or in kFunctions2, and its Op tells which of the
// two is meant. The position is kept in eight bits, so neither table may grow beyond 256 entries.
const Function1 kFunctions1[] = {
    {"sin", [](double x) { return std::sin(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"ln", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }},
    {"log2", [](double x) { return std::log2(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"abs", [](double x) { return std::fabs(x); }},
    {"floor", [](double x) { return std::floor(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
    {"round", [](double x) { return std::round(x); }},
    {"sign", sign},
};
const Function2 kFunctions2[] = {
    {"min", [](double x, double y) { return std::fmin(x, y); }},
    {"max", [](double x, double y) { return std::fmax(x, y); }},
    {"pow", [](double x, double y) { return std::pow(x, y); }},
    {"atan2", [](double y, double x) { return std::atan2(y, x); }},
    {"hypot", [](double x, double y) { return std::hypot(x, y); }},
    {"fmod", [](double x, double y) { return y == 0 ? NAN : std::fmod(x, y); }},
};

}  // namespace

// Recursive descent over the text; one method per precedence level.
class FormulaParser {
 public:
  FormulaParser(const QString& text, Formula& out) : m_text(text), m_out(out) {}

  bool run(FormulaError* error) {
    skipSpace();
    const std::int32_t root = choice();
    // A complete expression may end before the text does: "2a" parses as 2 and stops at position
    // 1, since there is no implied multiplication. Without this test the rest would be silently
    // ignored.
    if (root >= 0 && m_pos < m_text.size()) fail(QStringLiteral("лишний текст"));
    if (m_failed) {
      if (error) *error = m_error;
      // Nodes added before the error must go, because valid() only asks whether the table is
      // empty.
      m_out.m_nodes.clear();
      return false;
    }
    m_out.m_root = root;
    return true;
  }

 private:
  using Op = Formula::Op;

  std::int32_t fail(const QString& message, int at = -1) {
    // Only the first error is kept, as it lies closest to the cause. The -1 returned lets callers
    // write "return fail(...)" and stop on the way up.
    if (!m_failed) m_error = {at >= 0 ? at : static_cast<int>(m_pos), message};
    m_failed = true;
    return -1;
  }
  void skipSpace() {
    while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
  }
  // Moves past the token and the spaces after it, or leaves the position untouched. With the
  // skipSpace in run, this means each parsing method starts on a character that is not a space.
  bool take(const char* token) {
    const QLatin1String t(token);
    if (!QStringView(m_text).mid(m_pos).startsWith(t)) return false;
    m_pos += t.size();
    skipSpace();
    return true;
  }
  std::int32_t add(Formula::Node node) {
    // Nodes refer to each other by index because the vector may move its contents as it grows.
    m_out.m_nodes.push_back(node);
    return static_cast<std::int32_t>(m_out.m_nodes.size() - 1);
  }
  std::int32_t binary(Op op, std::int32_t a, std::int32_t b) {
    if (a < 0 || b < 0) return -1;
    return add({op, 0, 0, a, b, -1});
  }

  // Guards every level that recurses.
  struct Depth {
    // The count goes back down in the destructor, so each early return is covered, including the
    // one taken when tooDeep reports an error.
    explicit Depth(FormulaParser& p) : p(p) { ++p.m_depth; }
    ~Depth() { --p.m_depth; }
    FormulaParser& p;
  };
  bool tooDeep() {
    // One pair of parentheses passes through choice, unary and primary and so costs three levels:
    // 20 nested pairs around a number reach 63 and pass, while 21 go beyond 64 and fail.
    if (m_depth <= Formula::kMaxDepth) return false;
    fail(QStringLiteral("слишком глубокая вложенность"));
    return true;
  }

  std::int32_t choice() {
    Depth depth(*this);
    if (tooDeep()) return -1;
    const std::int32_t cond = binaryLevel(0);
    if (cond < 0 || !take("?")) return cond;
    // Both branches are parsed by choice itself, so "a ? 1 : b ? 2 : 3" groups as "a ? 1 : (b ? 2
    // : 3)".
    const std::int32_t yes = choice();
    if (yes < 0) return -1;
    if (!take(":")) return fail(QStringLiteral("ожидается «:»"));
    const std::int32_t no = choice();
    if (no < 0) return -1;
    return add({Op::Choose, 0, 0, cond, yes, no});
  }
  struct BinaryOp {
    const char* token;
    Op op;
  };
  // The binary operators by precedence, loosest first; a longer token before its prefix.
  static constexpr BinaryOp kOr[] = {{"||", Op::Or}};
  static constexpr BinaryOp kAnd[] = {{"&&", Op::And}};
  static constexpr BinaryOp kEquality[] = {{"==", Op::Equal}, {"!=", Op::NotEqual}};
  static constexpr BinaryOp kComparison[] = {
      {"<=", Op::LessEq}, {">=", Op::GreaterEq}, {"<", Op::Less}, {">", Op::Greater}};
  static constexpr BinaryOp kSum[] = {{"+", Op::Add}, {"-", Op::Sub}};
  static constexpr BinaryOp kProduct[] = {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}};
  static constexpr std::span<const BinaryOp> kLevels[] = {kOr,         kAnd, kEquality,
                                                          kComparison, kSum, kProduct};

  // One precedence level, left-associative; below the last comes the unary level.
  std::int32_t binaryLevel(std::size_t level) {
    if (level == std::size(kLevels)) return unary();
    // The operands come from the next tighter level, and each match wraps what has been read so
    // far: 8-3-2 becomes (8-3)-2 = 3. Comparisons chain in the same way, so 3>2>1 is (3>2)>1, that
    // is 1>1, which gives 0.
    std::int32_t left = binaryLevel(level + 1);
    while (left >= 0) {
      const BinaryOp* match = nullptr;
      for (const BinaryOp& b : kLevels[level])
        if (take(b.token)) {
          match = &b;
          break;
        }
      if (!match) break;
      left = binary(match->op, left, binaryLevel(level + 1));
    }
    return left;
  }
  // Unary minus binds looser than ^: -2^2 is -(2^2), as in mathematics.
  std::int32_t unary() {
    Depth depth(*this);
    if (tooDeep()) return -1;
    if (take("-")) {
      const std::int32_t x = unary();
      return x < 0 ? -1 : add({Op::Negate, 0, 0, x, -1, -1});
    }
    if (take("+")) return unary();
    // A "!" that begins "!=" is not taken as a negation. Where a value is expected, "!=" then
    // falls through to primary, which reports the error at the "!" itself.
    if (m_pos < m_text.size() && m_text[m_pos] == u'!' &&
        !(m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'=')) {
      take("!");
      const std::int32_t x = unary();
      return x < 0 ? -1 : add({Op::Not, 0, 0, x, -1, -1});
    }
    return power();
  }
  std::int32_t power() {
    // The exponent goes back through unary, which leads here again: 2^3^2 is 2^(3^2) = 512, and
    // 2^-1 is 0.5.
    const std::int32_t base = primary();
    if (base < 0 || !take("^")) return base;
    return binary(Op::Pow, base, unary());  // right-associative; the exponent may be signed
  }
  std::int32_t primary() {
    Depth depth(*this);
    if (tooDeep()) return -1;
    if (m_pos >= m_text.size()) return fail(QStringLiteral("ожидается значение"));
    const QChar ch = m_text[m_pos];
    if (ch.isDigit() || ch == u'.') return number();
    if (ch.isLetter() || ch == u'_') return name();
    if (take("(")) {
      const std::int32_t inner = choice();
      if (inner < 0) return -1;
      if (!take(")")) return fail(QStringLiteral("ожидается «)»"));
      return inner;
    }
    return fail(QStringLiteral("ожидается значение"));
  }
  std::int32_t number() {
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.')) ++m_pos;
    if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
      qsizetype p = m_pos + 1;
      if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-')) ++p;
      // The exponent is taken only if a digit follows. In "2e" the number ends after the 2, and
      // the "e" is left over as extra text.
      if (p < m_text.size() && m_text[p].isDigit()) {
        m_pos = p;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
      }
    }
    bool ok = false;
    // The scan above accepts several points, so "1.2.3" is rejected here as a whole, with the
    // error at its first character.
    const double v = QStringView(m_text).mid(start, m_pos - start).toDouble(&ok);
    if (!ok || !std::isfinite(v))
      return fail(QStringLiteral("неверное число"), static_cast<int>(start));
    skipSpace();
    return add({Op::Number, 0, v, -1, -1, -1});
  }
  std::int32_t name() {
    const qsizetype start = m_pos;
    // Digits belong to a name, as in log10 and atan2.
    while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
      ++m_pos;
    const QString word = m_text.mid(start, m_pos - start);
    skipSpace();
    const int at = static_cast<int>(start);
    if (word.size() == 1 && word[0] >= u'a' && word[0] <= u'd') {
      const int index = word[0].unicode() - u'a';
      // One bit per input: c has index 2 and sets the value 4.
      m_out.m_inputsUsed |= 1u << index;
      return add({Op::Input, 0, static_cast<double>(index), -1, -1, -1});
    }
    if (word == QLatin1String("pi")) return add({Op::Number, 0, std::numbers::pi, -1, -1, -1});
    if (word == QLatin1String("e")) return add({Op::Number, 0, std::numbers::e, -1, -1, -1});
    for (std::size_t i = 0; i < std::size(kFunctions1); ++i)
      if (word == QLatin1String(kFunctions1[i].name)) return call(at, i, 1);
    for (std::size_t i = 0; i < std::size(kFunctions2); ++i)
      if (word == QLatin1String(kFunctions2[i].name)) return call(at, i, 2);
    return fail(QStringLiteral("неизвестное имя «%1»").arg(word), at);
  }
  std::int32_t call(int at, std::size_t function, int arity) {
    if (!take("(")) return fail(QStringLiteral("ожидается «(»"));
    const std::int32_t x = choice();
    if (x < 0) return -1;
    std::int32_t y = -1;
    if (arity == 2) {
      if (!take(",")) return fail(QStringLiteral("функции нужны два аргумента"));
      y = choice();
      if (y < 0) return -1;
    } else if (m_pos < m_text.size() && m_text[m_pos] == u',') {
      return fail(QStringLiteral("функции нужен один аргумент"), at);
    }
    if (!take(")")) return fail(QStringLiteral("ожидается «)»"));
    return add(
        {arity == 1 ? Op::Call1 : Op::Call2, static_cast<std::uint8_t>(function), 0, x, y, -1});
  }

  const QString& m_text;
  Formula& m_out;
  qsizetype m_pos = 0;
  int m_depth = 0;
  bool m_failed = false;
  FormulaError m_error;
};

Formula Formula::parse(const QString& text, FormulaError* error) {
  Formula f;
  if (error) *error = {};
  if (text.size() > kMaxLength) {
    if (error) *error = {kMaxLength, QStringLiteral("слишком длинная формула")};
    return f;
  }
  // A blank text gives an empty formula while the error stays cleared, which lets the caller tell
  // it from a faulty one.
  if (text.trimmed().isEmpty()) return f;
  FormulaParser(text, f).run(error);
  return f;
}

std::optional<double> Formula::evaluate(const std::array<double, 4>& inputs) const {
  if (m_root < 0 || m_nodes.empty()) return std::nullopt;
  // The nodes read their inputs from this member, so one Formula must not be evaluated by two
  // threads at once.
  m_inputs = inputs;
  const std::optional<double> v = eval(m_root);
  // eval checks the operands of a node but not its own result, so the root's value is checked
  // here: sqrt(-1) gives nothing.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<double> Formula::eval(std::int32_t index) const {
  const Node& n = m_nodes[static_cast<std::size_t>(index)];
  switch (n.op) {
    case Op::Number:
      return n.number;
    case Op::Input:
      return m_inputs[static_cast<std::size_t>(n.number)];
    case Op::Choose: {
      const auto c = eval(n.a);
      if (!c) return std::nullopt;
      // Only the chosen branch is evaluated, so "b != 0 ? a/b : 0" gives 0 when b is 0 instead of
      // failing on the division.
      return eval(*c != 0 ? n.b : n.c);
    }
    default:
      break;
  }
  const auto x = eval(n.a);
  // An operand that is not finite ends the evaluation even if the operation could hide it:
  // atan(exp(1000)) gives nothing, although the arctangent of infinity is finite.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  std::optional<double> y;
  if (n.b >= 0) {
    y = eval(n.b);
    if (!y || !std::isfinite(*y)) return std::nullopt;
  }
  const double a = *x, b = y.value_or(0);
  switch (n.op) {
    case Op::Negate:
      return -a;
    case Op::Not:
      return a == 0 ? 1.0 : 0.0;
    case Op::Add:
      return a + b;
    case Op::Sub:
      return a - b;
    case Op::Mul:
      return a * b;
    case Op::Div:
      return b == 0 ? std::nullopt : std::optional<double>(a / b);
    case Op::Mod:
      // The result takes the sign of the dividend: -7 % 3 is -1.
      return b == 0 ? std::nullopt : std::optional<double>(std::fmod(a, b));
    case Op::Pow:
      return std::pow(a, b);
    case Op::Less:
      return a < b ? 1.0 : 0.0;
    case Op::LessEq:
      return a <= b ? 1.0 : 0.0;
    case Op::Greater:
      return a > b ? 1.0 : 0.0;
    case Op::GreaterEq:
      return a >= b ? 1.0 : 0.0;
    case Op::Equal:
      return a == b ? 1.0 : 0.0;
    case Op::NotEqual:
      return a != b ? 1.0 : 0.0;
    case Op::And:
      // Both sides have been evaluated by now, so there is no short cut: "b != 0 && a/b > 1" has
      // no value when b is 0.
      return a != 0 && b != 0 ? 1.0 : 0.0;
    case Op::Or:
      return a != 0 || b != 0 ? 1.0 : 0.0;
    case Op::Call1:
      return kFunctions1[n.function].fn(a);
    case Op::Call2:
      return kFunctions2[n.function].fn(a, b);
    default:
      return std::nullopt;
  }
}

}  // namespace measurement
