#include "office/richtext/rtftokenizer.h"

#include <algorithm>

namespace office {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Where a stretch of literal characters ends: at a group, a control word or a source line break.
bool endsLiteral(char c) {
  return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n';
}

}  // namespace

ControlWordExtent scanControlWord(const QByteArray& source, qsizetype at) {
  const qsizetype n = source.size();
  qsizetype end = at + 1;
  while (end < n && isRtfLetter(source[end]) && end - at <= 32) ++end;
  const qsizetype wordEnd = end;
  if (end < n && source[end] == '-') ++end;
  while (end < n && source[end] >= '0' && source[end] <= '9' && end - wordEnd < 10) ++end;
  return {wordEnd, end};
}

RtfToken RtfTokenizer::next() {
  const qsizetype n = source_.size();
  // A backslash that is the very last byte fails this test and becomes the malformed token below.
  if (at_ < n && source_[at_] == '\\' && at_ + 1 < n)
    return isRtfLetter(source_[at_ + 1]) ? controlWord() : controlSymbol();
  RtfToken token;
  token.begin = token.end = at_;
  // The token is still of kind End with an empty span, and further calls return the same.
  if (at_ >= n) return token;
  const char c = source_[at_];
  if (c == '\\') {
    token.kind = RtfToken::Kind::Malformed;
    token.problem = "a backslash ends the text";
    return token;
  }
  if (c == '{' || c == '}' || c == '\r' || c == '\n') {
    token.kind = c == '{'   ? RtfToken::Kind::GroupOpen
                 : c == '}' ? RtfToken::Kind::GroupClose
                            : RtfToken::Kind::LineBreak;
    token.end = ++at_;
    return token;
  }
  // The literal characters up to the next brace, backslash or line end at once, as one stretch.
  qsizetype end = at_ + 1;
  while (end < n && !endsLiteral(source_[end])) ++end;
  token.kind = RtfToken::Kind::Text;
  token.end = at_ = end;
  return token;
}

RtfToken RtfTokenizer::controlSymbol() {
  const qsizetype n = source_.size();
  const qsizetype at = at_;
  RtfToken token;
  token.begin = at;
  token.end = at + 2;
  token.symbol = source_[at + 1];
  token.kind = RtfToken::Kind::Symbol;
  if (token.symbol != '\'') {
    at_ = token.end;
    return token;
  }
  // at_ stays on the backslash here, so a malformed token is not stepped over.
  if (at + 3 >= n || hexValue(source_[at + 2]) < 0 || hexValue(source_[at + 3]) < 0) {
    token.kind = RtfToken::Kind::Malformed;
    token.problem = "a bad hexadecimal character";
    return token;
  }
  token.kind = RtfToken::Kind::HexByte;
  // For \'e9 this is 14 * 16 + 9 = 233, kept as a raw byte for the reader to decode by code page.
  token.byte = static_cast<char>(hexValue(source_[at + 2]) * 16 + hexValue(source_[at + 3]));
  token.end = at_ = at + 4;
  return token;
}

RtfToken RtfTokenizer::controlWord() {
  const qsizetype n = source_.size();
  const qsizetype at = at_;
  const ControlWordExtent scanned = scanControlWord(source_, at);
  RtfToken token;
  token.kind = RtfToken::Kind::Word;
  token.begin = at;
  token.word = source_.mid(at + 1, scanned.wordEnd - at - 1);
  const qsizetype numberStart = scanned.wordEnd;
  qsizetype end = scanned.end;
  // A lone "-" belongs to the word's span but makes no number.
  token.hasNumber = end > numberStart && source_[end - 1] != '-';
  token.number = token.hasNumber ? source_.mid(numberStart, end - numberStart).toInt() : 0;
  // Only one space is the delimiter; a second one is literal text.
  if (end < n && source_[end] == ' ') ++end;
  token.end = at_ = end;
  return token;
}

void RtfTokenizer::takeBinary(RtfToken& token, qsizetype size) {
  const qsizetype n = source_.size();
  // A negative size takes nothing, and one past the end takes what is left.
  at_ += std::clamp<qsizetype>(size, 0, n - at_);
  token.end = at_;
}

void RtfTokenizer::takeFallbacks(RtfToken& token, int count) {
  const qsizetype n = source_.size();
  for (int k = 0; k < count && at_ < n; ++k) {
    // An escaped byte counts as one fallback though it spans four source bytes.
    if (source_[at_] == '\\' && at_ + 3 < n && source_[at_ + 1] == '\'') {
      at_ += 4;
    } else if (source_[at_] != '\\' && source_[at_] != '{' && source_[at_] != '}') {
      ++at_;
    } else {
      break;
    }
  }
  token.end = at_;
}

}  // namespace office
