#include <QPushButton>

#include "basiccomponents.h"

namespace basic {

using namespace automation;

Button::Button(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  addProperty(
      1, QStringLiteral("Text"), VT_BSTR, [this] { return Variant::text(m_text); },
      [this](const Variant& v) {
        m_text = v.toText();
        if (m_face) m_face->setText(m_text);
        setModified();
        return S_OK;
      },
      QStringLiteral("Надпись"));
}

int Button::onCreate() {
  if (createWithContact(QStringLiteral("Кнопка"), QStringLiteral("Импульс"),
                        QStringLiteral("Импульс при нажатии"), 2, 3, 0, 80, 26) != 0)
    return -1;
  if (isOperatorView()) {
    m_face = new QPushButton(m_text, this);
    QObject::connect(m_face, &QPushButton::clicked, this, [this] { pulse(true); });
    setInnerWidget(m_face);
  }
  return 0;
}

void Button::pulse(bool toTwin) {
  if (isRunning()) SendContactValue(1, helpString(), 1, component_base::BUS_INT);
  if (toTwin)
    if (Button* twin = twinAs<Button>()) twin->pulse(false);
}

void Button::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Text"), m_text, QStringLiteral("Пуск"));
  if (px.isLoading() && m_face) m_face->setText(m_text);
}

}  // namespace basic
