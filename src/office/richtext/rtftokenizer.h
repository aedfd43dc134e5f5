#pragma once
// The tokens of RTF source: group braces, source line breaks, stretches of literal characters,
// control symbols, escaped bytes and control words, each with the source bytes it spans, so that
// a reader can keep every byte it read.

#include <QByteArray>

namespace office {

inline bool isRtfLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A control word from its backslash at `at`: up to 32 letters, then a number of at most 10
// characters, its sign included. Whatever follows is its delimiter or the next token.
struct ControlWordExtent {
  qsizetype wordEnd;  // where the letters end and the number begins
  qsizetype end;
};
ControlWordExtent scanControlWord(const QByteArray& source, qsizetype at);

struct RtfToken {
  enum class Kind {
    End,        // the source is read
    Malformed,  // `problem` says why; nothing after it is read
    GroupOpen,
    GroupClose,
    LineBreak,  // a CR or LF of the source, which shows nothing
    Text,       // literal characters up to the next brace, backslash or line break
    Symbol,     // a backslash and one character that is no letter: `symbol`
    HexByte,    // \'hh: `byte`
    Word,       // a control word: `word`, and `number` where `hasNumber`
  };
  Kind kind = Kind::End;
  qsizetype begin = 0;  // the source bytes of the token, its delimiting space included
  qsizetype end = 0;
  const char* problem = nullptr;
  char symbol = 0;
  char byte = 0;
  QByteArray word;
  bool hasNumber = false;
  int number = 0;
};

class RtfTokenizer {
 public:
  explicit RtfTokenizer(const QByteArray& source) : source_(source) {}
  RtfToken next();
  QByteArray bytes(const RtfToken& token) const {
    return source_.mid(token.begin, token.end - token.begin);
  }
  // What follows a control word and belongs to it joins it: the data of a \binN (up to that
  // many bytes), the fallback characters of a \uN (up to that many, literal or \'hh).
  void takeBinary(RtfToken& token, qsizetype size);
  void takeFallbacks(RtfToken& token, int count);

 private:
  // From the backslash at at_; past the token unless it is malformed.
  RtfToken controlWord();
  RtfToken controlSymbol();

  const QByteArray& source_;
  qsizetype at_ = 0;
};

}  // namespace office
