/*
 * Binds a component's fields to dispatch properties and to stored values. The serve functions
 * register a getter and a setter with the owner; the add functions do the same and also queue a
 * closure that exchange later runs against a property bag. The closures hold the fields by
 * reference and the setters hold this object, so both must live as long as the owner can still be
 * called. Changes through a setter end in changedByUser, while loading writes the fields without
 * it.
 */
#include "component_base/fieldproperties.h"

#include <algorithm>
#include <cmath>

#include "component_base/propertyexchange.h"
#include "component_base/qovbasicole.h"

namespace component_base {

using namespace automation;

FieldProperties::FieldProperties(CQovBasicOle& owner, std::function<void()> changed)
    : m_owner(owner), m_changed(std::move(changed)) {}

// The modified mark is set first, so the callback already sees a modified component. The callback
// may be empty, and calling an empty std::function would throw.
void FieldProperties::changedByUser() {
  m_owner.setModified();
  if (m_changed) m_changed();
}

void FieldProperties::serveReal(DISPID dispid, const QString& name, const QString& help,
                                double& field, double minimum, double maximum) {
  m_owner.addProperty(
      dispid, name, VT_R8, [&field] { return Variant::r8(field); },
      [this, &field, minimum, maximum](const Variant& v) {
        const double x = v.toDouble();
        // Must come before the clamp: a NaN compares false with both bounds and would pass through
        // std::clamp unchanged.
        if (!std::isfinite(x)) return E_INVALIDARG;
        field = std::clamp(x, minimum, maximum);
        changedByUser();
        return S_OK;
      },
      help);
}

void FieldProperties::serveInteger(DISPID dispid, const QString& name, const QString& help,
                                   int& field, int minimum, int maximum) {
  m_owner.addProperty(
      dispid, name, VT_I4, [&field] { return Variant::i4(field); },
      [this, &field, minimum, maximum](const Variant& v) {
        // An integer out of range is moved to the nearest bound and still answered with S_OK: with
        // a range of 0 to 10, 25 is stored as 10.
        field = std::clamp(v.toInt(), minimum, maximum);
        changedByUser();
        return S_OK;
      },
      help);
}

void FieldProperties::serveText(DISPID dispid, const QString& name, const QString& help,
                                QString& field) {
  m_owner.addProperty(
      dispid, name, VT_BSTR, [&field] { return Variant::text(field); },
      [this, &field](const Variant& v) {
        field = v.toText();
        changedByUser();
        return S_OK;
      },
      help);
}

void FieldProperties::addReal(DISPID dispid, const QString& name, const QString& help,
                              double& field, double minimum, double maximum) {
  serveReal(dispid, name, help, field, minimum, maximum);
  // `initial` copies the field as it stands at registration, so the component must give the field
  // its default before adding it.
  m_persisted.push_back([name, &field, initial = field, minimum, maximum](PropertyExchange& px) {
    px.exchange(name, field, initial);
    // With a range of 0 to 100, a loaded 150 becomes 100 and a loaded NaN becomes the initial
    // value.
    field = std::isfinite(field) ? std::clamp(field, minimum, maximum) : initial;
  });
}

void FieldProperties::addInteger(DISPID dispid, const QString& name, const QString& help,
                                 int& field, int minimum, int maximum) {
  serveInteger(dispid, name, help, field, minimum, maximum);
  m_persisted.push_back([name, &field, initial = field, minimum, maximum](PropertyExchange& px) {
    std::int32_t value = field;
    px.exchange(name, value, initial);
    field = std::clamp(value, minimum, maximum);
  });
}

void FieldProperties::addFlag(DISPID dispid, const QString& name, const QString& help,
                              bool& field) {
  m_owner.addProperty(
      dispid, name, VT_BOOL, [&field] { return Variant::boolean(field); },
      [this, &field](const Variant& v) {
        field = v.toBool();
        changedByUser();
        return S_OK;
      },
      help);
  m_persisted.push_back([name, &field, initial = field](PropertyExchange& px) {
    // The exchange has no overload for bool, so a flag travels as 0 or 1; on loading, a number
    // other than 0 counts as true.
    std::int32_t value = field ? 1 : 0;
    px.exchange(name, value, initial ? 1 : 0);
    field = value != 0;
  });
}

void FieldProperties::addText(DISPID dispid, const QString& name, const QString& help,
                              QString& field) {
  serveText(dispid, name, help, field);
  m_persisted.push_back(
      [name, &field, initial = field](PropertyExchange& px) { px.exchange(name, field, initial); });
}

void FieldProperties::addChoice(DISPID dispid, const QString& name, const QString& label,
                                const QStringList& options, int& index) {
  m_owner.addProperty(
      dispid, name, VT_BSTR, [&index, options] { return Variant::text(options.value(index)); },
      [this, &index, options](const Variant& v) {
        // Surrounding blanks are ignored but case counts. A text outside the list is refused and
        // leaves the index as it was.
        const auto i = options.indexOf(v.toText().trimmed());
        if (i < 0) return E_INVALIDARG;
        index = static_cast<int>(i);
        changedByUser();
        return S_OK;
      },
      label + u':' + options.join(u';') + u';');
  // Storing the text instead of the index keeps a saved choice valid when the options are
  // reordered: "second" is looked up again wherever it now stands.
  m_persisted.push_back([name, &index, initial = index, options](PropertyExchange& px) {
    QString text = options.value(index);
    px.exchange(name, text, options.value(initial));
    const auto i = options.indexOf(text);
    index = i < 0 ? initial : static_cast<int>(i);
  });
}

void FieldProperties::exchange(PropertyExchange& px) const {
  for (const auto& persist : m_persisted) persist(px);
}

}  // namespace component_base
