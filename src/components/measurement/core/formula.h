#pragma once
// The formula component's expression language, without widgets: parsed once into a small tree
// (nodes in one table, children by index), evaluated for every new input. Parsing never throws;
// an error carries its position (0-based, in characters) and a message for the user.
//
//   numbers 1, 2.5, 1e-3; inputs a b c d; constants pi e
//   ?:  ||  &&  == !=  < <= > >=  + -  * / %  unary - + !  ^ (right-associative)
//   sin cos tan asin acos atan sinh cosh tanh exp ln log10 log2 sqrt abs floor ceil round sign
//   min(x,y) max(x,y) pow(x,y) atan2(y,x) hypot(x,y) fmod(x,y)
// Comparisons and logic give 1 or 0. A division by zero, or any result that is not a finite
// number, makes the evaluation fail rather than deliver infinity or NaN.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace measurement {

struct FormulaError {
  int position = 0;
  QString message;
};

class Formula {
 public:
  static constexpr int kMaxLength = 4096;
  static constexpr int kMaxDepth = 64;  // nesting, so a hostile text cannot exhaust the stack

  // An empty text parses to "no formula" (valid() false, no error).
  static Formula parse(const QString& text, FormulaError* error);
  bool valid() const { return !m_nodes.empty(); }
  // Which of a … d the expression reads (bit 0 = a).
  unsigned inputsUsed() const { return m_inputsUsed; }
  // The value for the given inputs, or nothing when it is not a finite number.
  std::optional<double> evaluate(const std::array<double, 4>& inputs) const;

  enum class Op : std::uint8_t {
    Number,
    Input,
    Negate,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Less,
    LessEq,
    Greater,
    GreaterEq,
    Equal,
    NotEqual,
    And,
    Or,
    Choose,
    Call1,
    Call2
  };
  struct Node {
    Op op = Op::Number;
    std::uint8_t function = 0;  // for calls: index into the function tables
    double number = 0;          // Number: the value; Input: the index
    std::int32_t a = -1, b = -1, c = -1;
  };

 private:
  friend class FormulaParser;
  std::optional<double> eval(std::int32_t node) const;
  std::vector<Node> m_nodes;
  std::int32_t m_root = -1;
  unsigned m_inputsUsed = 0;
  mutable std::array<double, 4> m_inputs{};
};

}  // namespace measurement
