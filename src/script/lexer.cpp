/*
 * Turns script text into a flat list of tokens, each with its line and a mark for white space
 * before it. tokenize empties the list and hands it to Lexer, whose run loop chooses a reader by
 * the current character; the reader moves m_i past what it took. Line ends and colons become
 * end-of-statement tokens, and a complete list closes with one of these and an end-of-text token.
 * The first failure stops the scan and is stored, with its line, in the caller's error.
 */
#include "script/lexer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace script {

namespace {

// Entries must be lower case and 2 to 8 letters long, or keywordOf cannot match them.
constexpr std::array<std::pair<const char*, Keyword>, 27> kKeywords = {{
    {"and", Keyword::And},
    {"byref", Keyword::ByRef},
    {"byval", Keyword::ByVal},
    {"call", Keyword::Call},
    {"dim", Keyword::Dim},
    {"else", Keyword::Else},
    {"elseif", Keyword::ElseIf},
    {"empty", Keyword::Empty},
    {"end", Keyword::End},
    {"exit", Keyword::Exit},
    {"false", Keyword::False},
    {"for", Keyword::For},
    {"function", Keyword::Function},
    {"if", Keyword::If},
    {"is", Keyword::Is},
    {"mod", Keyword::Mod},
    {"next", Keyword::Next},
    {"not", Keyword::Not},
    {"nothing", Keyword::Nothing},
    {"or", Keyword::Or},
    {"set", Keyword::Set},
    {"step", Keyword::Step},
    {"sub", Keyword::Sub},
    {"then", Keyword::Then},
    {"to", Keyword::To},
    {"true", Keyword::True},
    {"xor", Keyword::Xor},
}};

// Keywords are ASCII and at most 8 letters: compare a lower-case copy in a small buffer, not
// every keyword without case (which dominated the time of parsing long scripts).
Keyword keywordOf(QStringView word) {
  if (word.size() < 2 || word.size() > 8) return Keyword::None;
  // Nine zeroed bytes leave a terminator after the longest keyword, such as "function" with 8
  // letters, as strcmp needs.
  char lower[9] = {};
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char16_t c = word[i].unicode();
    if (c >= u'A' && c <= u'Z')
      lower[i] = static_cast<char>(c - u'A' + 'a');
    else if (c >= u'a' && c <= u'z')
      lower[i] = static_cast<char>(c);
    else
      return Keyword::None;
  }
  for (const auto& [text, kw] : kKeywords)
    if (text[0] == lower[0] && std::strcmp(text, lower) == 0) return kw;
  return Keyword::None;
}

// ASCII first: names are almost always ASCII, and the Unicode tables are slow to consult.
bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isNameStart(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x80 ? isAsciiLetter(u) : c.isLetter();
}
bool isNamePart(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return isAsciiLetter(u) || (u >= u'0' && u <= u'9') || u == u'_';
  return c.isLetterOrNumber();
}

class Lexer {
 public:
  Lexer(const QString& text, std::vector<Token>& out, ScriptError& error)
      : m_s(text), m_out(out), m_error(error) {}

  bool run() {
    while (m_i < m_s.size()) {
      const QChar c = m_s[m_i];
      if (c == u' ' || c == u'\t' || c == u'\r') {
        ++m_i;
        m_space = true;
      } else if (c == u'\n') {
        // Comes before the line count goes up, so the token carries the number of the line it
        // ends.
        endStatement(true);
        ++m_line;
        ++m_i;
      } else if (c == u':') {
        endStatement(false);
        ++m_i;
      } else if (c == u'\'') {
        skipComment();
      } else if (c == u'_' && continuesLine()) {
        m_space = true;
      } else if (c == u'"') {
        if (!string()) return false;
      } else if (c.isDigit() || (c == u'.' && nextIsDigit()) || (c == u'&' && nextIsHex())) {
        if (!number()) return false;
      } else if (isNameStart(c)) {
        name();
      } else if (!punct()) {
        return fail(kInvalidCharacter, "Invalid character");
      }
    }
    // Closes a last line that has no line end of its own.
    endStatement(true);
    Token end;
    end.kind = TokenKind::EndOfText;
    end.line = m_line;
    m_out.push_back(end);
    return true;
  }

 private:
  bool fail(int number, const char* description) {
    m_error = {scriptErrorCode(number), QString::fromLatin1(kCompileErrorSource),
               QString::fromLatin1(description), m_line};
    return false;
  }

  // Hands the pending white space mark to the new token and clears it. The returned reference is
  // good until the next token is added, because the vector may move.
  Token& push(TokenKind kind) {
    Token& t = m_out.emplace_back();
    t.kind = kind;
    t.line = m_line;
    t.spaceBefore = m_space;
    m_space = false;
    return t;
  }

  // One end-of-statement token however many line ends or colons follow each other.
  void endStatement(bool lineEnd) {
    if (m_out.empty() || m_out.back().kind != TokenKind::EndOfStatement)
      push(TokenKind::EndOfStatement);
    // The mark is kept once set: a colon followed by a line end gives one token with lineEnd true.
    m_out.back().lineEnd = m_out.back().lineEnd || lineEnd;
    m_space = false;
  }

  void skipComment() {
    while (m_i < m_s.size() && m_s[m_i] != u'\n') ++m_i;
  }

  // " _" followed by nothing but spaces up to the line end joins the next line to this one.
  bool continuesLine() {
    if (m_i > 0 && isNamePart(m_s[m_i - 1])) return false;
    qsizetype j = m_i + 1;
    while (j < m_s.size() && (m_s[j] == u' ' || m_s[j] == u'\t' || m_s[j] == u'\r')) ++j;
    if (j < m_s.size() && m_s[j] != u'\n') return false;
    // Skips the line end as well, so run does not see it and the line is counted here. At the end
    // of the text m_i lands one past the size, which the loops' "less than" tests allow for.
    m_i = j + 1;
    ++m_line;
    return true;
  }

  bool nextIsDigit() const { return m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit(); }
  bool nextIsHex() const {
    // A hex digit is required after the H, so "&Home" is read as an operator and a name.
    return m_i + 2 < m_s.size() && (m_s[m_i + 1] == u'h' || m_s[m_i + 1] == u'H') &&
           isHexDigit(m_s[m_i + 2]);
  }
  static bool isHexDigit(QChar c) {
    return c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  }

  bool string() {
    Token& t = push(TokenKind::String);
    ++m_i;
    for (;;) {
      if (m_i >= m_s.size() || m_s[m_i] == u'\n')
        return fail(kUnterminatedString, "Unterminated string constant");
      if (m_s[m_i] == u'"') {
        // A doubled quote stands for one quote inside the text: "a""b" between its outer quotes
        // yields a"b.
        if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'"') {
          t.text += u'"';
          m_i += 2;
          continue;
        }
        ++m_i;
        return true;
      }
      // The run up to the next quote or line end in one piece.
      qsizetype end = m_i;
      while (end < m_s.size() && m_s[end] != u'"' && m_s[end] != u'\n') ++end;
      t.text += QStringView(m_s).mid(m_i, end - m_i);
      m_i = end;
    }
  }

  bool number() {
    Token& t = push(TokenKind::Number);
    if (m_s[m_i] == u'&') {
      m_i += 2;
      std::uint64_t v = 0;
      while (m_i < m_s.size() && isHexDigit(m_s[m_i])) {
        v = v * 16 + static_cast<std::uint64_t>(QString(m_s[m_i]).toInt(nullptr, 16));
        // Checked after every digit, so v stays below 2 to the power of 36 and cannot overflow its
        // 64 bits however long the literal is.
        if (v > 0xFFFFFFFFu) return fail(kOverflow, "Overflow");
        ++m_i;
      }
      // A closing "&", as in "&HFF&", belongs to the literal and must not become an operator.
      if (m_i < m_s.size() && m_s[m_i] == u'&') ++m_i;
      // Hexadecimal literals keep their 32 bits: &HFFFFFFFF is -1.
      t.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
      return true;
    }
    const qsizetype start = m_i;
    bool real = false;
    while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
    if (m_i < m_s.size() && m_s[m_i] == u'.') {
      real = true;
      ++m_i;
      while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
    }
    if (m_i < m_s.size() && (m_s[m_i] == u'e' || m_s[m_i] == u'E')) {
      qsizetype j = m_i + 1;
      if (j < m_s.size() && (m_s[j] == u'+' || m_s[j] == u'-')) ++j;
      // The exponent is taken only if a digit follows. "1e5" is 100000, while "1e" leaves m_i at
      // the e and fails the name check below.
      if (j < m_s.size() && m_s[j].isDigit()) {
        real = true;
        m_i = j;
        while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
      }
    }
    // Rejects "12abc" as a whole, where it would otherwise fall apart into a number and a name.
    if (m_i < m_s.size() && isNameStart(m_s[m_i])) return fail(kInvalidNumber, "Invalid number");
    bool ok = false;
    const double v = m_s.mid(start, m_i - start).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return fail(kOverflow, "Overflow");
    // Whole numbers beyond 32 bits become real: 2147483647 stays an integer, 2147483648 does not.
    t.isReal = real || v > 2147483647.0;
    t.number = v;
    return true;
  }

  void name() {
    const qsizetype start = m_i;
    while (m_i < m_s.size() && isNamePart(m_s[m_i])) ++m_i;
    const QStringView word = QStringView(m_s).mid(start, m_i - start);
    // "Rem" starts a comment, unless it names a member (".Rem").
    const bool afterDot = !m_out.empty() && m_out.back().punct == Punct::Dot;
    if (!afterDot && word.compare(u"rem", Qt::CaseInsensitive) == 0) {
      skipComment();
      return;
    }
    Token& t = push(TokenKind::Identifier);
    t.name = word;
    // Keywords are Identifier tokens as well; this field sets them apart and is None for ordinary
    // names.
    t.keyword = keywordOf(word);
  }

  bool punct() {
    static constexpr std::pair<const char*, Punct> kTwo[] = {
        {"<>", Punct::NotEquals}, {"<=", Punct::LessEqual}, {">=", Punct::GreaterEqual}};
    static constexpr std::pair<char, Punct> kOne[] = {
        {'+', Punct::Plus},      {'-', Punct::Minus},      {'*', Punct::Star},
        {'/', Punct::Slash},     {'\\', Punct::Backslash}, {'^', Punct::Caret},
        {'&', Punct::Ampersand}, {'=', Punct::Equals},     {'<', Punct::Less},
        {'>', Punct::Greater},   {'(', Punct::OpenParen},  {')', Punct::CloseParen},
        {',', Punct::Comma},     {'.', Punct::Dot}};
    // Pairs are tried first, or "<=" would come out as "<" and "=".
    if (m_i + 1 < m_s.size()) {
      for (const auto& [text, p] : kTwo) {
        if (m_s[m_i] == QLatin1Char(text[0]) && m_s[m_i + 1] == QLatin1Char(text[1])) {
          push(TokenKind::Operator).punct = p;
          m_i += 2;
          return true;
        }
      }
    }
    for (const auto& [ch, p] : kOne) {
      if (m_s[m_i] == QLatin1Char(ch)) {
        push(TokenKind::Operator).punct = p;
        ++m_i;
        return true;
      }
    }
    // Nothing has been consumed or pushed here; run reports the character as invalid.
    return false;
  }

  const QString& m_s;
  std::vector<Token>& m_out;
  ScriptError& m_error;
  qsizetype m_i = 0;
  int m_line = 1;
  bool m_space = false;
};

}  // namespace

// When this returns false, tokens still holds what was read before the failure, so the result has
// to be checked before the list is used.
bool tokenize(const QString& text, std::vector<Token>& tokens, ScriptError& error) {
  tokens.clear();
  // About one token per four characters in the system's scripts; growing the vector step by
  // step took a tenth of the parse.
  tokens.reserve(static_cast<size_t>(text.size() / 4 + 16));
  return Lexer(text, tokens, error).run();
}

}  // namespace script
