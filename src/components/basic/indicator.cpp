/*
 * Shows the latest value that arrives at contact 1. RefreshData() records the value in the
 * contact's descriptor, turns it into text by its bus type and hands it to show(), which updates
 * this twin and then the other. The text is kept in the component, so a face made later starts
 * with it.
 */
#include <QLabel>

#include "basiccomponents.h"

namespace basic {

using namespace automation;
using component_base::floatFromBits;

const ClassMembers& Indicator::members() {
  static const ClassMembersOf<Indicator> table = [] {
    ClassMembersOf<Indicator> t;
    t.addProperty(
        1, QStringLiteral("Precision"), VT_I4,
        [](Indicator& c) { return Variant::i4(c.m_precision); },
        [](Indicator& c, const Variant& v) {
          // Limits the digits to 0..15, so 20 becomes 15 and -3 becomes 0. Text already shown is
          // not formatted again; the next real value uses the new precision.
          c.m_precision = std::clamp(v.toInt(), 0, 15);
          c.setModified();
          return S_OK;
        },
        QStringLiteral("Знаков после запятой"));
    t.addProperty(
        2, QStringLiteral("Shown"), VT_BSTR, [](Indicator& c) { return Variant::text(c.m_shown); },
        [](Indicator& c, const Variant& v) {
          // A write here changes this twin only and does not mark the component modified, as the
          // shown text is not among the stored properties.
          c.show(v.toText(), false);
          return S_OK;
        },
        QStringLiteral("Показанное значение"));
    return t;
  }();
  return table;
}

Indicator::Indicator(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  useClassMembers(members());
}

int Indicator::onCreate() {
  if (createWithContact(QStringLiteral("Индикатор"), QStringLiteral("Вход"),
                        QStringLiteral("Показываемое значение"), 1, 12, 1, 100, 26) != 0)
    return -1;
  return 0;
}

void Indicator::buildFace() {
  // The flag, not an empty string, tells that nothing has come yet: an empty text received from
  // the bus is shown as empty.
  m_face = new QLabel(m_hasShown ? m_shown : QStringLiteral("---"), this);
  m_face->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_face->setFrameShape(QFrame::Panel);
  m_face->setFrameShadow(QFrame::Sunken);
  setInnerWidget(m_face);
}

std::int32_t Indicator::RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                                    std::int32_t value, std::int32_t type) {
  // Contact numbers start at 1 and the descriptors at 0, so contact 1 is contacts()[0], which must
  // exist before it is touched.
  if (contact == 1 && !contacts().empty()) {
    component_base::ContactDescriptor& c = contacts()[0];
    switch (type) {
      case component_base::BUS_INT:
        c.lastInteger = value, c.valueKind = 0, c.hasValue = 1;
        show(QString::number(value), true);
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8:
        // A real travels as the bit pattern of a float inside the 32-bit integer: 0x42280000 is
        // 42, shown as "42.00" with a precision of 2.
        c.lastReal = floatFromBits(value), c.valueKind = 1, c.hasValue = 1;
        show(QString::number(c.lastReal, 'f', m_precision), true);
        break;
      case component_base::BUS_TEXT:
      case component_base::BUS_TEXT2:
        c.lastText = text, c.valueKind = 4, c.hasValue = 1;
        show(text, true);
        break;
      default:
        break;
    }
  }
  // The base gets every message, including those for other contacts or of types not shown here.
  return CQovBasicOle::RefreshData(sender, contact, text, value, type);
}

void Indicator::show(const QString& text, bool toTwin) {
  m_shown = text;
  m_hasShown = true;
  if (m_face) m_face->setText(text);
  if (toTwin)
    if (Indicator* twin = twinAs<Indicator>()) twin->show(text, false);
}

void Indicator::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Precision"), m_precision, 2);
}

}  // namespace basic
