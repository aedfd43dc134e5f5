#pragma once
// The groups an RTF reader is inside, each with the state it carries: whether it shows its text
// (destinations such as the font table do not) and how many fallback characters follow a \uN.
// A group copies its parent's state and is a destination when its first control word says so.

#include <QByteArray>
#include <vector>

namespace office {

struct RtfGroupState {
  bool hidden = false;
  int unicodeSkip = 1;  // the \uc in effect
};

class RtfGroupStack {
 public:
  // Deeper nesting than any document needs is refused rather than followed.
  static constexpr size_t kMaxDepth = 1000;

  const RtfGroupState& current() const { return groups_.back(); }
  bool balanced() const { return groups_.size() == 1; }
  bool open();   // false when nested too deeply
  bool close();  // false when no group is open
  void setUnicodeSkip(int skip);

  // What the reader meets, for telling whether a group is a destination: text or a control
  // symbol ends the group's start (line breaks do not), "\*" marks an optional destination,
  // and a control word at the group's start hides the group when it is starred or names a
  // hidden destination.
  void sawText() { groupStart_ = false; }
  void sawStar() { starred_ = true; }
  void sawControlWord(const QByteArray& word);

 private:
  std::vector<RtfGroupState> groups_{RtfGroupState{}};
  bool groupStart_ = false;  // the next control word is the first of its group
  bool starred_ = false;     // \* came first: an optional destination
};

}  // namespace office
