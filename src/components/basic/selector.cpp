#include <QDoubleSpinBox>
#include <algorithm>
#include <cmath>

#include "basiccomponents.h"

namespace basic {

using namespace automation;
using component_base::bitsFromFloat;

const ClassMembers& Selector::members() {
  static const ClassMembersOf<Selector> table = [] {
    ClassMembersOf<Selector> t;
    t.addProperty(
        1, QStringLiteral("Value"), VT_R4, [](Selector& s) { return Variant::r4(s.m_value); },
        [](Selector& s, const Variant& v) {
          s.applyValue(static_cast<float>(v.toDouble()), true);
          s.setModified();
          return S_OK;
        },
        QStringLiteral("Значение"));
    t.addProperty(
        2, QStringLiteral("Minimum"), VT_R4, [](Selector& s) { return Variant::r4(s.m_minimum); },
        [](Selector& s, const Variant& v) { return s.setLimit(s.m_minimum, v); },
        QStringLiteral("Минимум"));
    t.addProperty(
        3, QStringLiteral("Maximum"), VT_R4, [](Selector& s) { return Variant::r4(s.m_maximum); },
        [](Selector& s, const Variant& v) { return s.setLimit(s.m_maximum, v); },
        QStringLiteral("Максимум"));
    t.addProperty(
        4, QStringLiteral("Step"), VT_R4, [](Selector& s) { return Variant::r4(s.m_step); },
        [](Selector& s, const Variant& v) { return s.setLimit(s.m_step, v); },
        QStringLiteral("Шаг"));
    // A person's input from elsewhere (the web view): what typing a number into the face does,
    // within the face's range.
    t.addMethod(
        kOperatorInputDispid, QStringLiteral("OperatorInput"), {VT_R8}, VT_EMPTY,
        [](Selector& s, std::span<Variant> a, Variant&) {
          if (a.empty()) return DISP_E_BADPARAMCOUNT;
          const double v = a[0].toDouble();
          if (!std::isfinite(v)) return E_INVALIDARG;
          s.enterValue(static_cast<float>(v));
          return S_OK;
        },
        QStringLiteral("Ввод значения"));
    return t;
  }();
  return table;
}

Selector::Selector(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  useClassMembers(members());
}

HRESULT Selector::setLimit(float& field, const Variant& v) {
  field = static_cast<float>(v.toDouble());
  // Only a bound moves the box's range: setting it lays the shown text out again, which a load
  // paid for every property.
  if (m_face && &field == &m_step)
    m_face->setSingleStep(m_step);
  else if (m_face)
    m_face->setRange(m_minimum, m_maximum);
  // The operator twin keeps its value within its range, as its number box does (telling the twin
  // too), whether or not the box has been made yet. The box did it already when it exists.
  if (&field != &m_step && isOperatorView()) {
    const float bounded = boundedValue(m_value);
    if (bounded != m_value) applyValue(bounded, true);
  }
  setModified();
  return S_OK;
}

float Selector::boundedValue(float value) const {
  // The box's bounds are rounded to its three decimals; a maximum below the minimum is the
  // minimum.
  auto rounded = [](float bound) { return QString::number(bound, 'f', 3).toDouble(); };
  const double low = rounded(m_minimum), high = std::max(low, rounded(m_maximum));
  return static_cast<float>(std::clamp(static_cast<double>(value), low, high));
}

int Selector::onCreate() {
  if (createWithContact(QStringLiteral("Задатчик"), QStringLiteral("Значение"),
                        QStringLiteral("Заданное значение"), 2, 1, 1, 100, 26) != 0)
    return -1;
  applyValue(m_value, false);
  return 0;
}

void Selector::buildFace() {
  m_face = new QDoubleSpinBox(this);
  m_face->setRange(m_minimum, m_maximum);
  m_face->setSingleStep(m_step);
  m_face->setDecimals(3);
  m_face->setValue(m_value);
  QObject::connect(m_face, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    // The box already shows what the user typed: writing it back would rewrite the text under
    // the cursor (42.2 as a float reads back as 42.200).
    m_typing = true;
    enterValue(static_cast<float>(v));
    m_typing = false;
  });
  setInnerWidget(m_face);
}

void Selector::enterValue(float value) {
  applyValue(boundedValue(value), true);
}

void Selector::applyValue(float value, bool toTwin) {
  const bool changed = value != m_value;
  m_value = value;
  // Contact 1 always holds the current value, so a partner's request is answered at any time.
  component_base::ContactDescriptor& c = contacts()[0];
  c.hasValue = 1;
  c.valueKind = 1;
  c.lastReal = value;
  c.companionText = helpString();
  if (m_face && !m_typing && static_cast<float>(m_face->value()) != value) {
    const QSignalBlocker block(m_face);
    m_face->setValue(value);
  }
  if (changed && isRunning())
    SendContactValue(1, helpString(), bitsFromFloat(value), component_base::BUS_REAL);
  if (toTwin)
    if (Selector* twin = twinAs<Selector>()) twin->applyValue(value, false);
}

void Selector::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  double value = m_value, minimum = m_minimum, maximum = m_maximum, step = m_step;
  px.exchange(QStringLiteral("Value"), value, 0.0);
  px.exchange(QStringLiteral("Minimum"), minimum, 0.0);
  px.exchange(QStringLiteral("Maximum"), maximum, 100.0);
  px.exchange(QStringLiteral("Step"), step, 1.0);
  if (px.isLoading()) {
    m_minimum = static_cast<float>(minimum), m_maximum = static_cast<float>(maximum),
    m_step = static_cast<float>(step);
    applyValue(static_cast<float>(value), false);
  }
}

}  // namespace basic
