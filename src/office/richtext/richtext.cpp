#include "office/richtext/richtext.h"

#include <QFile>
#include <QSet>

#include "platform/atomicfile.h"

namespace office {

using platform::CodePage;
using platform::decode;
using platform::encodeChar;

namespace {

// Pieces the reader passes over when it decides whether a control word is its group's first.
bool isNeutral(const QByteArray& raw) {
  return raw.isEmpty() || raw == "\\*" || raw == "\r" || raw == "\n";
}

// Groups that hold no visible text (tables, pictures, document information). Headers and
// footers count as visible: reports fill markers there too.
const QSet<QByteArray>& hiddenDestinations() {
  static const QSet<QByteArray> words{"fonttbl",
                                      "colortbl",
                                      "stylesheet",
                                      "info",
                                      "pict",
                                      "object",
                                      "objdata",
                                      "listtable",
                                      "listoverridetable",
                                      "rsidtbl",
                                      "generator",
                                      "xmlnstbl",
                                      "themedata",
                                      "colorschememapping",
                                      "datastore",
                                      "latentstyles",
                                      "revtbl",
                                      "filetbl",
                                      "pgdsctbl",
                                      "fldinst",
                                      "bkmkstart",
                                      "bkmkend",
                                      "nonshppict",
                                      "shpinst",
                                      "ftnsep",
                                      "ftnsepc",
                                      "ftncn"};
  return words;
}

QString visibleWord(const QByteArray& word) {
  if (word == "par" || word == "sect" || word == "row") return QStringLiteral("\r");
  if (word == "tab" || word == "cell") return QStringLiteral("\t");
  if (word == "line") return QStringLiteral("\v");
  if (word == "page") return QStringLiteral("\f");
  if (word == "emdash") return QString(QChar(0x2014));
  if (word == "endash") return QString(QChar(0x2013));
  if (word == "bullet") return QString(QChar(0x2022));
  if (word == "lquote") return QString(QChar(0x2018));
  if (word == "rquote") return QString(QChar(0x2019));
  if (word == "ldblquote") return QString(QChar(0x201C));
  if (word == "rdblquote") return QString(QChar(0x201D));
  return {};
}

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

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A control word from its backslash at `i`: up to 32 letters, then a number of at most 10
// characters, its sign included. Whatever follows is its delimiter or the next token.
struct ControlWord {
  qsizetype wordEnd;  // where the letters end and the number begins
  qsizetype end;
};
ControlWord scanControlWord(const QByteArray& bytes, qsizetype i) {
  const qsizetype n = bytes.size();
  qsizetype end = i + 1;
  while (end < n && isLetter(bytes[end]) && end - i <= 32) ++end;
  const qsizetype wordEnd = end;
  if (end < n && bytes[end] == '-') ++end;
  while (end < n && bytes[end] >= '0' && bytes[end] <= '9' && end - wordEnd < 10) ++end;
  return {wordEnd, end};
}

// The RTF of one character of replacement text.
QByteArray escaped(QChar c, int unicodeSkip, CodePage page) {
  const char16_t u = c.unicode();
  if (u == '\\' || u == '{' || u == '}') return QByteArray(1, '\\') + static_cast<char>(u);
  if (u == '\t') return "\\tab ";
  if (u == '\r' || u == '\n') return "\\par ";
  if (u >= 0x20 && u < 0x80) return QByteArray(1, static_cast<char>(u));
  char fallback = '?';
  encodeChar(page, c, &fallback);
  QByteArray out = "\\u" + QByteArray::number(static_cast<int>(static_cast<std::int16_t>(u)));
  QByteArray hex = QByteArray::number(static_cast<unsigned char>(fallback), 16);
  out += "\\'" + hex.rightJustified(2, '0');
  // The reader skips as many fallback characters as \uc says; we write one.
  return unicodeSkip == 1 ? out : "{\\uc1" + out + "}";
}

}  // namespace

bool RichText::loadRtf(const QByteArray& rtf, QString* error) {
  auto fail = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return false;
  };
  pieces_.clear();
  head_ = tail_ = kNone;
  if (!rtf.startsWith("{\\rtf")) return fail("not rich text");
  struct State {
    bool hidden = false;
    int unicodeSkip = 1;
  };
  std::vector<State> stack{State{}};
  // Deeper nesting than any document needs is refused rather than followed.
  constexpr size_t kMaxDepth = 1000;
  bool groupStart = false;  // the next control word is the first of its group
  bool starred = false;     // \* came first: an optional destination
  codePage_ = CodePage::Cp1251;
  // Bytes of other code pages (1252 and the like) read as Latin-1; without \\ansicpg, as this
  // system's 1251. Values are written with the Cyrillic fallback either way.
  bool latin1 = false;
  auto byteText = [&](char byte) {
    return latin1 ? QString(QChar(static_cast<unsigned char>(byte)))
                  : decode(codePage_, QByteArray(1, byte));
  };
  auto add = [&](QByteArray raw, QString text, bool run = false) {
    if (stack.back().hidden) text.clear();
    if (run && tail_ != kNone && pieces_[tail_].run && !text.isEmpty() &&
        pieces_[tail_].unicodeSkip == stack.back().unicodeSkip) {
      pieces_[tail_].raw += raw;
      pieces_[tail_].text += text;
      return;
    }
    const bool shows = run && !text.isEmpty();
    link({std::move(raw), std::move(text), shows, stack.back().unicodeSkip}, kNone);
  };
  const qsizetype n = rtf.size();
  qsizetype i = 0;
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      if (stack.size() >= kMaxDepth) return fail("groups nested too deeply");
      stack.push_back(stack.back());
      add("{", {});
      groupStart = true;
      starred = false;
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() <= 1) return fail("unbalanced groups");
      stack.pop_back();
      add("}", {});
      groupStart = false;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      add(QByteArray(1, c), {});
      ++i;
      continue;
    }
    if (c != '\\') {
      // The literal characters up to the next brace, backslash or line end at once, as one stretch.
      qsizetype end = i + 1;
      while (end < n && !endsLiteral(rtf[end])) ++end;
      const QByteArray bytes = rtf.mid(i, end - i);
      add(bytes, latin1 ? QString::fromLatin1(bytes) : decode(codePage_, bytes), true);
      groupStart = false;
      i = end;
      continue;
    }
    // A control word, a control symbol or an escaped character.
    if (i + 1 >= n) return fail("a backslash ends the text");
    const char next = rtf[i + 1];
    if (!isLetter(next)) {
      qsizetype end = i + 2;
      QString text;
      if (next == '\'') {
        if (i + 3 >= n || hexValue(rtf[i + 2]) < 0 || hexValue(rtf[i + 3]) < 0)
          return fail("a bad hexadecimal character");
        const char byte = static_cast<char>(hexValue(rtf[i + 2]) * 16 + hexValue(rtf[i + 3]));
        text = byteText(byte);
        end = i + 4;
      } else if (next == '\\' || next == '{' || next == '}') {
        text = QString(QChar(next));
      } else if (next == '~') {
        text = QString(QChar(0x00A0));
      } else if (next == '_') {
        text = QString(QChar(0x2011));
      } else if (next == '*') {
        starred = true;
      }
      add(rtf.mid(i, end - i), text);
      if (next != '*') groupStart = false;
      i = end;
      continue;
    }
    const ControlWord scanned = scanControlWord(rtf, i);
    const QByteArray word = rtf.mid(i + 1, scanned.wordEnd - i - 1);
    const qsizetype numberStart = scanned.wordEnd;
    qsizetype end = scanned.end;
    const bool hasNumber = end > numberStart && rtf[end - 1] != '-';
    const int number = hasNumber ? rtf.mid(numberStart, end - numberStart).toInt() : 0;
    if (end < n && rtf[end] == ' ') ++end;
    QByteArray raw = rtf.mid(i, end - i);
    i = end;
    if ((groupStart && starred) || (groupStart && hiddenDestinations().contains(word)))
      stack.back().hidden = true;
    groupStart = false;
    starred = false;
    if (word == "ansicpg") {
      codePage_ = number == 866 ? CodePage::Cp866 : CodePage::Cp1251;
      latin1 = number != 866 && number != 1251;
    }
    if (word == "uc") stack.back().unicodeSkip = std::clamp(number, 0, 10);
    if (word == "bin" && hasNumber) {
      // Binary data of that many bytes follows.
      const qsizetype size = std::clamp<qsizetype>(number, 0, n - i);
      raw += rtf.mid(i, size);
      i += size;
      add(raw, {});
      continue;
    }
    if (word == "u" && hasNumber) {
      // The fallback characters after \uN belong to it.
      for (int k = 0; k < stack.back().unicodeSkip && i < n; ++k) {
        if (rtf[i] == '\\' && i + 3 < n && rtf[i + 1] == '\'') {
          raw += rtf.mid(i, 4);
          i += 4;
        } else if (rtf[i] != '\\' && rtf[i] != '{' && rtf[i] != '}') {
          raw += rtf[i];
          ++i;
        } else {
          break;
        }
      }
      add(raw, QString(QChar(static_cast<char16_t>(number < 0 ? number + 65536 : number))));
      continue;
    }
    add(raw, visibleWord(word));
  }
  if (stack.size() != 1) return fail("unbalanced groups");
  reindex();
  start_ = end_ = 0;
  return true;
}

bool RichText::load(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  return loadRtf(f.readAll(), error);
}

QByteArray RichText::rtf() const {
  QByteArray out;
  for (size_t p = head_; p != kNone; p = pieces_[p].next) out += pieces_[p].raw;
  return out;
}

bool RichText::save(const QString& path, QString* error) const {
  platform::FileWriteFailure failure;
  if (platform::writeFileAtomically(path, rtf(), &failure)) return true;
  if (error) *error = failure.reason;
  return false;
}

void RichText::reindex() {
  text_.clear();
  owner_.clear();
  for (size_t p = head_; p != kNone; p = pieces_[p].next) {
    text_ += pieces_[p].text;
    owner_.insert(owner_.end(), static_cast<size_t>(pieces_[p].text.size()), p);
  }
}

int RichText::find(const QString& what, int from, int to) const {
  if (to < 0 || to > textLength()) to = textLength();
  if (what.isEmpty() || from < 0 || from > to) return -1;
  const qsizetype at = text_.indexOf(what, from, Qt::CaseSensitive);
  return at >= 0 && at + what.size() <= to ? static_cast<int>(at) : -1;
}

void RichText::select(int start, int end) {
  start_ = std::clamp(start, 0, textLength());
  end_ = std::clamp(end, start_, textLength());
}

QString RichText::selectedText() const {
  return text_.mid(start_, end_ - start_);
}

size_t RichText::link(Piece piece, size_t before) {
  const size_t id = pieces_.size();
  piece.next = before;
  piece.prev = before == kNone ? tail_ : pieces_[before].prev;
  if (piece.prev == kNone)
    head_ = id;
  else
    pieces_[piece.prev].next = id;
  if (before == kNone)
    tail_ = id;
  else
    pieces_[before].prev = id;
  pieces_.push_back(std::move(piece));
  return id;
}

size_t RichText::previous(size_t piece) const {
  return piece == kNone ? tail_ : pieces_[piece].prev;
}

size_t RichText::splitAt(int position) {
  if (position >= textLength()) {
    // After the last visible character: right after its piece (or at the end of the document
    // body, before the closing brace).
    if (owner_.empty()) return tail_;
    return pieces_[owner_.back()].next;
  }
  const size_t p = owner_[static_cast<size_t>(position)];
  int first = position;
  while (first > 0 && owner_[static_cast<size_t>(first - 1)] == p) --first;
  const int offset = position - first;
  if (offset == 0) return p;
  // Only a literal run shows several characters, one per byte. The head becomes the new piece:
  // only the characters before the position change owner, so a long run is split from its
  // start, marker by marker, in time linear in the run.
  Piece head = pieces_[p];
  head.raw.truncate(offset);
  head.text.truncate(offset);
  pieces_[p].raw.remove(0, offset);
  pieces_[p].text.remove(0, offset);
  const size_t id = link(std::move(head), p);
  std::fill(owner_.begin() + first, owner_.begin() + position, id);
  return p;
}

void RichText::delimit(size_t from, size_t to) {
  // A control word ended by the character that followed it ("\\b&") would run on into whatever
  // follows once that character goes ("\\bx"): it gets its delimiting space.
  for (size_t p = from; p != to && p != kNone; p = pieces_[p].next) {
    QByteArray& raw = pieces_[p].raw;
    if (raw.size() < 2 || raw[0] != '\\' || !isLetter(raw[1])) continue;
    // Read as the reader reads it: the fallback character of a "\\u" may be a digit.
    if (scanControlWord(raw, 0).end == raw.size()) raw += ' ';
  }
}

void RichText::replaceSelection(const QString& text) {
  splitAt(end_);
  const size_t first = splitAt(start_);  // keeps the boundary at end_
  size_t before = previous(first);
  while (before != kNone && pieces_[before].raw.isEmpty()) before = pieces_[before].prev;
  delimit(before != kNone ? before : head_,
          end_ > start_ ? owner_[static_cast<size_t>(end_ - 1)] : first);
  for (int k = start_; k < end_; ++k) {
    const size_t index = owner_[static_cast<size_t>(k)];
    // Emptied pieces, line ends (which the reader passes over) and a "\\*" before it still leave
    // it the group's first character.
    size_t behind = pieces_[index].prev;
    while (behind != kNone && isNeutral(pieces_[behind].raw)) behind = pieces_[behind].prev;
    // A group's first character gone, a "\\*" or destination word behind it would become the
    // group's first and hide the group: an empty group keeps its place.
    const bool opensGroup = behind != kNone && pieces_[behind].raw == "{";
    Piece& p = pieces_[index];
    p.raw = opensGroup ? QByteArray("{}") : QByteArray();
    p.text.clear();
    p.run = false;
  }
  const int skip = first != kNone ? pieces_[first].unicodeSkip : 1;
  // Pieces are linked, not moved, and the index is changed only where the selection was: both
  // rebuilt for every marker made filling a large template quadratic, seconds for a few thousand.
  std::vector<size_t> added;
  QString shown;
  for (qsizetype k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' && k > 0 && text[k - 1] == '\r') continue;
    const QChar c = text[k] == '\n' ? QChar('\r') : text[k];
    added.push_back(link({escaped(c, skip, codePage_), QString(c), false, skip}, first));
    shown += c;
  }
  // One move of the characters after the selection, the fewest a long document can afford.
  const auto removed = static_cast<size_t>(end_ - start_);
  if (added.size() > removed)
    owner_.insert(owner_.begin() + end_, added.size() - removed, kNone);
  else
    owner_.erase(owner_.begin() + start_ + static_cast<std::ptrdiff_t>(added.size()),
                 owner_.begin() + end_);
  std::copy(added.begin(), added.end(), owner_.begin() + start_);
  text_.replace(start_, end_ - start_, shown);
  start_ = end_ = std::min(start_ + static_cast<int>(added.size()), textLength());
}

}  // namespace office
