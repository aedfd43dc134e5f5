#pragma once
// A rich text (RTF) document as its source pieces: every piece keeps the bytes it was read from
// and knows the visible text it shows. Finding works on the visible text, so a marker is found
// even where control words, groups or line breaks of the source split it; replacing rewrites only
// the pieces of the selected characters, so all formatting around them stays as it was.

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/codepages.h"

namespace office {

struct RtfGroupState;
class RtfGroupStack;
struct RtfToken;
class RtfTokenizer;

class RichText {
 public:
  // False with the reason when the bytes are no RTF or their groups do not balance.
  bool loadRtf(const QByteArray& rtf, QString* error = nullptr);
  bool load(const QString& path, QString* error = nullptr);
  QByteArray rtf() const;
  bool save(const QString& path, QString* error = nullptr) const;

  // The visible text: paragraph ends are '\r', tabs and cell ends '\t', line breaks '\v'.
  const QString& text() const { return text_; }
  int textLength() const { return static_cast<int>(text_.size()); }
  // The first case-sensitive match of what starting at or after from and ending at or before to
  // (-1: the end); -1 when there is none.
  int find(const QString& what, int from, int to = -1) const;
  void select(int start, int end);
  int selectionStart() const { return start_; }
  int selectionEnd() const { return end_; }
  QString selectedText() const;
  // The selection becomes this text (written escaped: \uN with the code page's character for
  // readers without Unicode); afterwards the selection is empty, just after the new text.
  void replaceSelection(const QString& text);

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Piece {
    QByteArray raw;
    QString text;         // what it shows; a literal run shows one character per byte
    bool run = false;     // a literal run, which may be split between its bytes
    int unicodeSkip = 1;  // the \uc in effect here
    size_t prev = kNone;  // the pieces in document order
    size_t next = kNone;
  };
  // Reading: every token becomes a piece, showing nothing where its group hides its text; a
  // literal stretch joins the literal run before it.
  void readControlWord(RtfToken& word, RtfTokenizer& tokens, RtfGroupStack& groups, bool* latin1);
  void append(QByteArray raw, QString text, const RtfGroupState& group, bool run = false);
  void reindex();
  // Adds a piece in front of `before` (kNone: at the end); returns its index.
  size_t link(Piece piece, size_t before);
  size_t previous(size_t piece) const;  // of kNone: the last
  // Splits pieces so that a piece begins at the visible position; returns that piece's index
  // (kNone: the end of the document).
  size_t splitAt(int position);
  void delimit(size_t from, size_t to);  // the bare control words of pieces from … before to

  // Indices stay valid: pieces are only added, and linked where they belong.
  std::vector<Piece> pieces_;
  size_t head_ = kNone;
  size_t tail_ = kNone;
  QString text_;
  std::vector<size_t> owner_;  // visible character → its piece
  platform::CodePage codePage_ = platform::CodePage::Cp1251;
  int start_ = 0;
  int end_ = 0;
};

}  // namespace office
