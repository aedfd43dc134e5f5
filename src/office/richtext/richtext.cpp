#include "office/richtext/richtext.h"

#include <QFile>

#include "office/richtext/rtfgroupstack.h"
#include "office/richtext/rtftokenizer.h"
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

// The text of source bytes: Latin-1 for code pages other than the Cyrillic ones.
QString sourceText(const QByteArray& bytes, CodePage page, bool latin1) {
  return latin1 ? QString::fromLatin1(bytes) : decode(page, bytes);
}

// What a control symbol (a backslash and a character that is no letter) shows.
QString symbolText(char symbol) {
  if (symbol == '\\' || symbol == '{' || symbol == '}') return QString(QChar(symbol));
  if (symbol == '~') return QString(QChar(0x00A0));
  if (symbol == '_') return QString(QChar(0x2011));
  return {};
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
  RtfTokenizer tokens(rtf);
  RtfGroupStack groups;
  codePage_ = CodePage::Cp1251;
  // Bytes of other code pages (1252 and the like) read as Latin-1; without \\ansicpg, as this
  // system's 1251. Values are written with the Cyrillic fallback either way.
  bool latin1 = false;
  for (;;) {
    RtfToken t = tokens.next();
    switch (t.kind) {
      case RtfToken::Kind::End:
        if (!groups.balanced()) return fail("unbalanced groups");
        reindex();
        start_ = end_ = 0;
        return true;
      case RtfToken::Kind::Malformed:
        return fail(t.problem);
      case RtfToken::Kind::GroupOpen:
        if (!groups.open()) return fail("groups nested too deeply");
        append(tokens.bytes(t), {}, groups.current());
        break;
      case RtfToken::Kind::GroupClose:
        if (!groups.close()) return fail("unbalanced groups");
        append(tokens.bytes(t), {}, groups.current());
        break;
      case RtfToken::Kind::LineBreak:
        append(tokens.bytes(t), {}, groups.current());
        break;
      case RtfToken::Kind::Text: {
        QByteArray bytes = tokens.bytes(t);
        QString text = sourceText(bytes, codePage_, latin1);
        append(std::move(bytes), std::move(text), groups.current(), true);
        groups.sawText();
        break;
      }
      case RtfToken::Kind::HexByte:
        append(tokens.bytes(t), sourceText(QByteArray(1, t.byte), codePage_, latin1),
               groups.current());
        groups.sawText();
        break;
      case RtfToken::Kind::Symbol:
        append(tokens.bytes(t), symbolText(t.symbol), groups.current());
        if (t.symbol == '*')
          groups.sawStar();
        else
          groups.sawText();
        break;
      case RtfToken::Kind::Word:
        readControlWord(t, tokens, groups, &latin1);
        break;
    }
  }
}

void RichText::readControlWord(RtfToken& t, RtfTokenizer& tokens, RtfGroupStack& groups,
                               bool* latin1) {
  groups.sawControlWord(t.word);
  if (t.word == "ansicpg") {
    codePage_ = t.number == 866 ? CodePage::Cp866 : CodePage::Cp1251;
    *latin1 = t.number != 866 && t.number != 1251;
  }
  if (t.word == "uc") groups.setUnicodeSkip(t.number);
  if (t.word == "bin" && t.hasNumber) {
    // Binary data of that many bytes follows.
    tokens.takeBinary(t, t.number);
    append(tokens.bytes(t), {}, groups.current());
    return;
  }
  if (t.word == "u" && t.hasNumber) {
    // The fallback characters after \uN belong to it.
    tokens.takeFallbacks(t, groups.current().unicodeSkip);
    const int n = t.number;
    append(tokens.bytes(t), QString(QChar(static_cast<char16_t>(n < 0 ? n + 65536 : n))),
           groups.current());
    return;
  }
  append(tokens.bytes(t), visibleWord(t.word), groups.current());
}

void RichText::append(QByteArray raw, QString text, const RtfGroupState& group, bool run) {
  if (group.hidden) text.clear();
  if (run && tail_ != kNone && pieces_[tail_].run && !text.isEmpty() &&
      pieces_[tail_].unicodeSkip == group.unicodeSkip) {
    pieces_[tail_].raw += raw;
    pieces_[tail_].text += text;
    return;
  }
  const bool shows = run && !text.isEmpty();
  link({std::move(raw), std::move(text), shows, group.unicodeSkip}, kNone);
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
    if (raw.size() < 2 || raw[0] != '\\' || !isRtfLetter(raw[1])) continue;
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
