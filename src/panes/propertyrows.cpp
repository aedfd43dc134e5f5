/*
 * Turns property descriptors into grid rows and a row's value back into an automation value.
 * buildPropertyRows walks the list once: the type name picks the editor, a string property goes on
 * to stringSpec, and rowValueOf supplies the value. The order of the list matters, because a
 * height or top joins the sub-group of the width or left just before it. The vector it returns
 * ties each descriptor's index to its row, and variantOfRow reads such a row by its editor kind,
 * not by the property's declared type.
 */
#include "panes/propertyrows.h"

#include <cstdint>

#include "panes/propertygrid/propertygrid.h"
#include "panes/propertyoptions.h"
#include "project/pagerecord.h"
#include "views/colorref.h"

namespace panes {

using namespace automation;
using project::PropertyDescriptor;
using propertygrid::EditorKind;
using propertygrid::ItemSpec;

namespace {

// The callers assign the result over their whole spec, so spin, name and description have to be
// set afterwards.
ItemSpec numeric(EditorKind kind, std::int64_t minimum, std::uint64_t maximum) {
  ItemSpec s;
  s.kind = kind, s.minimum = minimum, s.maximum = maximum;
  return s;
}

// The editor of a string property, by the first rule its lower-cased name or help string meets.
ItemSpec stringSpec(const PropertyDescriptor& d, const QString& progId,
                    const std::vector<project::PageRecord>& pages) {
  const QString lower = d.name.toLower();
  ItemSpec s;
  // Drop-down rows keep this lower-cased name. The file and text editors put the declared spelling
  // back.
  s.name = lower;
  // Works on s by reference, so a description set before the call is part of the spec it returns.
  auto choice = [&](QStringList options) {
    s.kind = EditorKind::Options;
    s.options = std::move(options);
    return s;
  };
  // Tested before the drop-down rules, so a name that holds both "file" and "inputport" gets the
  // file editor.
  if (lower.contains(u"file")) {
    s.kind = EditorKind::File;
    s.name = d.name;
    s.fileFilter = QStringLiteral("All Files (*)");
    s.defaultSuffix = QStringLiteral("ico");
    return s;
  }
  if (lower.contains(u"inputport")) return choice(inputPortOptions());
  if (lower.contains(u"outputport")) return choice(outputPortOptions());
  if (lower.contains(u"freqrange")) return choice(freqRangeOptions(progId));
  if (lower.contains(u"pagenametogo")) return choice(pageNameOptions(pages));
  QString label;
  QStringList options;
  // The label replaces the full help string as the row's description. An empty label, as in
  // ":A;B;", leaves the description empty, and buildPropertyRows then fills in the whole help
  // string.
  if (parseHelpOptions(d.description, label, options)) {
    s.description = label;
    return choice(options);
  }
  s.kind = EditorKind::Text;
  s.name = d.name;
  return s;
}

bool containsAny(const QString& lower, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words)
    if (lower.contains(QStringView(w))) return true;
  return false;
}

}  // namespace

// Each type name reads its own field of the descriptor. A type name not listed here gives an
// invalid QVariant.
QVariant rowValueOf(const PropertyDescriptor& d, bool designTwin) {
  const QString& t = d.typeName;
  if (t == u"VARIANT_BOOL") return d.boolValue != 0;
  if (t == u"OLE_COLOR") return views::fromColorRef(std::uint32_t(d.longValue));
  if (t == u"LPCOLESTR") return d.stringValue;
  if (t == u"short") return qlonglong(d.shortValue);
  if (t == u"long") return qlonglong(d.longValue);
  if (t == u"int") return qlonglong(d.intValue);
  if (t == u"LONGLONG") return qlonglong(d.longlongValue);
  if (t == u"ULONGLONG") return qulonglong(d.ulonglongValue);
  if (t == u"UINT") return qulonglong(d.uintValue);
  if (t == u"WORD") return qulonglong(d.wordValue);
  if (t == u"float") return double(d.floatValue);
  if (t == u"double") return d.doubleValue;
  // DWORD: a design twin shows the geometry taken from its record.
  if (t == u"DWORD") return designTwin ? qlonglong(d.longValue) : qulonglong(d.dwordValue);
  return {};
}

bool isExcludedStringProperty(const QString& name) {
  static const QStringList excluded = {
      QStringLiteral("ScriptText"), QStringLiteral("GenList"),     QStringLiteral("VariableList"),
      QStringLiteral("TableArray"), QStringLiteral("FormulaList"), QStringLiteral("CollumnWidth"),
      QStringLiteral("GraphColors")};
  // The comparison is exact and case-sensitive, unlike the lower-cased substring tests in
  // stringSpec.
  return excluded.contains(name);
}

std::vector<int> buildPropertyRows(propertygrid::PropertyGrid& grid,
                                   const std::vector<PropertyDescriptor>& list, bool designTwin,
                                   const QString& commonTitle, const QString& progId,
                                   const std::vector<project::PageRecord>& pages) {
  // One entry per descriptor, shown or not. Those skipped by a continue below keep their -1, so
  // the indices stay in step with the list.
  std::vector<int> rowOf(list.size(), -1);
  ItemSpec group;
  group.kind = EditorKind::Group;
  group.name = commonTitle;
  // Both groups are added before any property, so they exist even when no row falls under them.
  const int common = grid.addItem(group);
  group.name = QStringLiteral("Частные свойства");
  const int own = grid.addItem(group);
  const PropertyDescriptor* previous = nullptr;
  int previousSubgroup = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    const PropertyDescriptor& d = list[i];
    // Skipped before previous is updated, so an untyped entry between a left and its top does not
    // part the two.
    if (d.typeName.isEmpty()) continue;  // the signature entries of get/put functions
    const QString lower = d.name.toLower();
    const QString previousLower = previous ? previous->name.toLower() : QString();
    previous = &d;
    const int subgroupBefore = previousSubgroup;
    // A sub-group is remembered for the next typed descriptor only. If left opens row 7, a top
    // right after it finds 7 in subgroupBefore; with a string property in between it would find
    // -1.
    previousSubgroup = -1;
    ItemSpec s;
    const QString& t = d.typeName;
    // Dispid 100 still goes to the own group, 101 to the common one.
    int parent = d.dispid > 100 ? common : own;
    if (t == u"VARIANT_BOOL") {
      s.kind = EditorKind::YesNo;
    } else if (t == u"OLE_COLOR") {
      s.kind = EditorKind::Colour;
    } else if (t == u"LPCOLESTR") {
      if (isExcludedStringProperty(d.name)) continue;
      s = stringSpec(d, progId, pages);
    } else if (t == u"short") {
      s = numeric(EditorKind::Signed, INT16_MIN, INT16_MAX);
    } else if (t == u"long") {
      s = numeric(EditorKind::Signed, INT32_MIN, INT32_MAX);
    } else if (t == u"int") {
      s = numeric(EditorKind::Signed, INT32_MIN, INT32_MAX);
    } else if (t == u"LONGLONG") {
      s = numeric(EditorKind::Signed, INT64_MIN, INT64_MAX);
    } else if (t == u"ULONGLONG") {
      s = numeric(EditorKind::Unsigned, 0, UINT64_MAX);
    } else if (t == u"UINT") {
      s = numeric(EditorKind::Unsigned, 0, UINT32_MAX);
    } else if (t == u"float") {
      s.kind = EditorKind::Real;
    } else if (t == u"double") {
      s.kind = EditorKind::Real;
    } else if (t == u"WORD") {
      s = numeric(EditorKind::Unsigned, 0, 1000);
      s.spin = true;
    } else if (t == u"DWORD") {
      if (d.owner < 0) continue;
      if (!containsAny(lower, {u"width", u"left", u"top", u"height"})) {
        s = numeric(EditorKind::Unsigned, 0, 100);
      } else {
        // A design twin's corner is the record's place in the design view, whose origin is in
        // its middle: it may be negative, and an editor that cannot hold it would hand back
        // another place at the next apply.
        s = designTwin ? numeric(EditorKind::Signed, INT32_MIN, INT32_MAX)
                       : numeric(EditorKind::Unsigned, 0, 2000);
        // Sizes belong to the operator twin; a block's size is fixed by its contacts.
        const bool size = lower.contains(u"width") ||
                          (lower.contains(u"height") && previousLower.contains(u"width"));
        // Leaves before a sub-group is added, so no empty heading appears. A height that does not
        // follow a width is not a size by this test and keeps its row.
        if (size && designTwin) continue;
        ItemSpec sub;
        sub.kind = EditorKind::Group;
        if (lower.contains(u"width")) {
          sub.name = QStringLiteral("Линейные размеры");
          parent = grid.addItem(sub, parent);
        } else if (lower.contains(u"height") && previousLower.contains(u"width")) {
          // Without a sub-group from the width before it, for example when that width had no row
          // of its own, the height stays under its dispid group.
          if (subgroupBefore >= 0) parent = subgroupBefore;
        } else if (lower.contains(u"left")) {
          sub.name = designTwin ? QStringLiteral("Координата ЛН угла")
                                : QStringLiteral("Координата ЛВ угла");
          parent = grid.addItem(sub, parent);
        } else if (lower.contains(u"top") && previousLower.contains(u"left")) {
          if (subgroupBefore >= 0) parent = subgroupBefore;
        }
        // The two top groups are ruled out because they are groups as well. Otherwise a geometry
        // row lying directly under one of them would pass it on as a sub-group.
        if (grid.item(parent).kind == EditorKind::Group && parent != common && parent != own)
          previousSubgroup = parent;
      }
      s.spin = true;
    } else {
      continue;  // VT_LPSTR, VT_LPWSTR: never shown
    }
    s.value = rowValueOf(d, designTwin);
    // stringSpec may have set the name and description already; only what is still empty comes
    // from the descriptor.
    if (s.name.isEmpty()) s.name = d.name;
    if (s.description.isEmpty()) s.description = d.description;
    rowOf[i] = grid.addItem(s, parent);
  }
  return rowOf;
}

// Integers leave as 64-bit values and reals as double whatever width the property has: a short of
// 5 becomes an i8 of 5. Options, file and text rows all take the default branch.
Variant variantOfRow(const propertygrid::PropertyGrid& grid, int row) {
  const ItemSpec& s = grid.item(row);
  switch (s.kind) {
    case EditorKind::YesNo:
      return Variant::boolean(s.value.toBool());
    case EditorKind::Colour:
      return Variant::i4(static_cast<std::int32_t>(views::toColorRef(s.value.value<QColor>())));
    case EditorKind::Signed:
      return Variant::i8(s.value.toLongLong());
    case EditorKind::Unsigned:
      return Variant::ui8(s.value.toULongLong());
    case EditorKind::Real:
      return Variant::r8(s.value.toDouble());
    default:
      return Variant::text(s.value.toString());
  }
}

}  // namespace panes
