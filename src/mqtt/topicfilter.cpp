/*
 * Checks topic names and filters, and matches one against the other by walking both level by level
 * in place. topicMatches expects arguments that isValidFilter and isValidTopic would accept and
 * does not check them itself.
 */
#include "mqtt/topicfilter.h"

namespace mqtt {

namespace {
// The broker refuses longer names (the length is a 16-bit count of UTF-8 bytes).
constexpr qsizetype kMaxTopicChars = 65535 / 3;
}  // namespace

bool isValidFilter(QStringView filter) {
  // A UTF-16 unit takes at most 3 bytes in UTF-8, so 21845 units always fit into 65535 bytes.
  if (filter.isEmpty() || filter.size() > kMaxTopicChars) return false;
  qsizetype levelStart = 0;
  // Runs one step past the end, so the last level is checked as if a '/' followed it.
  for (qsizetype i = 0; i <= filter.size(); ++i) {
    if (i < filter.size() && filter[i] != u'/') {
      if (filter[i] == u'\0') return false;
      continue;
    }
    const QStringView level = filter.mid(levelStart, i - levelStart);
    if (level.size() > 1 && (level.contains(u'+') || level.contains(u'#'))) return false;
    if (level == u"#" && i != filter.size()) return false;
    levelStart = i + 1;
  }
  return true;
}

bool isValidTopic(QStringView topic) {
  return !topic.isEmpty() && topic.size() <= kMaxTopicChars && !topic.contains(u'+') &&
         !topic.contains(u'#') && !topic.contains(u'\0');
}

bool topicMatches(QStringView filter, QStringView topic) {
  if (!topic.isEmpty() && topic[0] == u'$' && !filter.isEmpty() &&
      (filter[0] == u'+' || filter[0] == u'#'))
    return false;
  qsizetype f = 0, t = 0;
  while (true) {
    const qsizetype fEnd = filter.indexOf(u'/', f);
    const QStringView fLevel = filter.mid(f, (fEnd < 0 ? filter.size() : fEnd) - f);
    // "a/#" also matches "a" itself.
    if (fLevel == u"#") return true;
    if (t > topic.size()) return false;
    const qsizetype tEnd = topic.indexOf(u'/', t);
    const QStringView tLevel = topic.mid(t, (tEnd < 0 ? topic.size() : tEnd) - t);
    // '+' also takes an empty level: "a/+" matches "a/", but not "a".
    if (fLevel != u"+" && fLevel != tLevel) return false;
    if (fEnd < 0 && tEnd < 0) return true;
    if (fEnd < 0) return false;
    if (tEnd < 0) {
      // The topic has ended: only a remaining "/#" still matches.
      return filter.mid(fEnd + 1) == u"#";
    }
    f = fEnd + 1;
    t = tEnd + 1;
  }
}

QString printableTopic(QStringView topic, qsizetype maxChars) {
  QString text = topic.left(maxChars).toString();
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = u'?';
  // The mark comes on top of the cut, so the result can be maxChars + 1 long.
  if (topic.size() > maxChars) text += u'…';
  return text;
}

}  // namespace mqtt
