/*
 * Turns a click into the value 1 on contact 1, sent as an integer while the project runs. A click
 * on the face and a call of OperatorInput both end in pulse(true), which sends from this component
 * and then has its twin do the same. The caption lives in m_text, shared by the Text property, the
 * property exchange and buildFace, so a face made late still gets the current caption.
 */
#include <QPushButton>

#include "basiccomponents.h"

namespace basic {

using namespace automation;

const ClassMembers& Button::members() {
  static const ClassMembersOf<Button> table = [] {
    ClassMembersOf<Button> t;
    t.addProperty(
        1, QStringLiteral("Text"), VT_BSTR, [](Button& b) { return Variant::text(b.m_text); },
        [](Button& b, const Variant& v) {
          b.m_text = v.toText();
          if (b.m_face) b.m_face->setText(b.m_text);
          b.setModified();
          return S_OK;
        },
        QStringLiteral("Надпись"));
    // A person's input from elsewhere (the web view): what a click on the face does.
    t.addMethod(
        kOperatorInputDispid, QStringLiteral("OperatorInput"), {VT_VARIANT}, VT_EMPTY,
        [](Button& b, std::span<Variant>, Variant&) {
          b.pulse(true);
          return S_OK;
        },
        QStringLiteral("Нажатие"));
    return t;
  }();
  return table;
}

Button::Button(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  useClassMembers(members());
}

int Button::onCreate() {
  if (createWithContact(QStringLiteral("Кнопка"), QStringLiteral("Импульс"),
                        QStringLiteral("Импульс при нажатии"), 2, 3, 0, 80, 26) != 0)
    return -1;
  return 0;
}

void Button::buildFace() {
  m_face = new QPushButton(m_text, this);
  QObject::connect(m_face, &QPushButton::clicked, this, [this] { pulse(true); });
  setInnerWidget(m_face);
}

void Button::pulse(bool toTwin) {
  if (isRunning()) SendContactValue(1, helpString(), 1, component_base::BUS_INT);
  // The twin is called with toTwin false, or the two would call each other without end. Each
  // checks isRunning for itself.
  if (toTwin)
    if (Button* twin = twinAs<Button>()) twin->pulse(false);
}

void Button::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Text"), m_text, QStringLiteral("Пуск"));
  if (px.isLoading() && m_face) m_face->setText(m_text);
}

}  // namespace basic
