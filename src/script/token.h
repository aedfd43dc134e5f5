#pragma once
// The tokens of a script text.

#include <QString>
#include <cstdint>
#include <vector>

namespace script {

enum class TokenKind : std::uint8_t {
  Identifier,  // names and keywords (keyword tells which)
  Number,
  String,
  Operator,
  EndOfStatement,  // a line end or ':'
  EndOfText,
};

enum class Keyword : std::uint8_t {
  None,
  And,
  ByRef,
  ByVal,
  Call,
  Dim,
  Else,
  ElseIf,
  Empty,
  End,
  Exit,
  False,
  For,
  Function,
  If,
  Is,
  Mod,
  Next,
  Not,
  Nothing,
  Or,
  Set,
  Step,
  Sub,
  Then,
  To,
  True,
  Xor,
};

// Operators, by their text: "+", "-", "*", "/", "\\", "^", "&", "=", "<>", "<", ">", "<=", ">=",
// "(", ")", ",", ".".
enum class Punct : std::uint8_t {
  None,
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Caret,
  Ampersand,
  Equals,
  NotEquals,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  OpenParen,
  CloseParen,
  Comma,
  Dot,
};

struct Token {
  TokenKind kind = TokenKind::EndOfText;
  Keyword keyword = Keyword::None;
  Punct punct = Punct::None;
  bool spaceBefore = false;  // "Foo (x)" and "Foo(x)" differ in a call statement
  bool lineEnd = false;      // an end of statement that ends a line, not only a ':'
  int line = 1;
  QStringView name;  // identifier spelling, a view into the text being parsed
  QString text;      // string value
  // Number: a whole number up to 2^31 - 1 is an integer, anything else a double.
  bool isReal = false;
  double number = 0;
};

}  // namespace script
