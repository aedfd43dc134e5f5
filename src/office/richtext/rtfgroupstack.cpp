#include "office/richtext/rtfgroupstack.h"

#include <QSet>
#include <algorithm>

namespace office {

namespace {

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

}  // namespace

bool RtfGroupStack::open() {
  // The size includes the base entry for the level outside all braces, so 999 groups can be open
  // and the next is refused.
  if (groups_.size() >= kMaxDepth) return false;
  // Hiding is inherited through this copy, and nothing sets it back to false, so groups inside a
  // font table stay hidden too.
  groups_.push_back(groups_.back());
  groupStart_ = true;
  starred_ = false;
  return true;
}

bool RtfGroupStack::close() {
  // The base entry is never popped; current() needs at least one element.
  if (groups_.size() <= 1) return false;
  groups_.pop_back();
  // The parent is past its own start once a child has closed: in "{{}\info" the word no longer
  // hides the outer group.
  groupStart_ = false;
  return true;
}

void RtfGroupStack::setUnicodeSkip(int skip) {
  groups_.back().unicodeSkip = std::clamp(skip, 0, 10);
}

void RtfGroupStack::sawControlWord(const QByteArray& word) {
  // "{\*\foo" hides its group whatever the word is, while in "{\b\info" the \b has already used up
  // the start, so \info hides nothing.
  if ((groupStart_ && starred_) || (groupStart_ && hiddenDestinations().contains(word)))
    groups_.back().hidden = true;
  groupStart_ = false;
  starred_ = false;
}

}  // namespace office
