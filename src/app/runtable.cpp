/*
 * Builds the run's closing report as one string: journal lines first, then a table of contact
 * values. The table is made in two passes, since column widths are known only after all rows are
 * collected from the shared CCommon records. Texts are stripped of control characters before they
 * are measured, so each row stays on one line.
 */
#include "app/runtable.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

#include "project/common.h"
#include "runtime/linkrules.h"

namespace app {

namespace {

using Row = std::array<QString, 3>;

// Number 5 with the name Level gives "5 Level"; without a name, just "5".
QString contactText(const project::ContactSlot& s) {
  const QString number = QString::number(s.number);
  return s.name.isEmpty() ? number : number + u' ' + s.name;
}

// Control characters of a caption or a text value would break the row.
QString oneLine(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = u' ';
  return text;
}

}  // namespace

QString runTable(const JournalEntries& journal) {
  QString out;
  // Levels 1 and 2 are what went wrong; the higher levels only tell what happened.
  for (const JournalEntry& e : journal)
    if (e.level <= 2) out += QStringLiteral("journal: ") + oneLine(e.text) + u'\n';

  // The heading is an ordinary first row, so it takes part in the width calculation and no column
  // gets narrower than its title.
  std::vector<Row> rows{
      {QStringLiteral("Component"), QStringLiteral("Contact"), QStringLiteral("Value")}};
  const project::CCommon& common = project::CCommon::instance();
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (r.isOperatorView || r.isLink || r.isGroupBox()) continue;
    const QString caption = oneLine(r.caption.isEmpty() ? r.progId : r.caption);
    // A component with no contacts present adds no row.
    const int present = r.contacts.presentCount();
    for (int c = 0; c < present; ++c) {
      const project::ContactSlot& s = r.contacts[c];
      rows.push_back({caption, oneLine(contactText(s)), oneLine(runtime::ContactValueText(s))});
    }
  }
  // Only two widths are kept because the last column is not padded. If every caption is shorter
  // than "Component" (9 characters), the contacts start after 11 characters.
  std::array<qsizetype, 2> width{0, 0};
  for (const Row& row : rows)
    for (std::size_t k = 0; k < width.size(); ++k) width[k] = std::max(width[k], row[k].size());
  for (const Row& row : rows) {
    QString line = row[0].leftJustified(width[0] + 2) + row[1].leftJustified(width[1] + 2) + row[2];
    while (line.endsWith(u' ')) line.chop(1);
    out += line + u'\n';
  }
  return out;
}

}  // namespace app
