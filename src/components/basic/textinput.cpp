#include <QLineEdit>

#include "basiccomponents.h"

namespace basic {

using namespace automation;

TextInput::TextInput(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  addProperty(
      1, QStringLiteral("Text"), VT_BSTR, [this] { return Variant::text(m_text); },
      [this](const Variant& v) {
        applyText(v.toText(), false, false);
        setModified();
        return S_OK;
      },
      QStringLiteral("Текст"));
}

int TextInput::onCreate() {
  if (createWithContact(QStringLiteral("Текст"), QStringLiteral("Текст"),
                        QStringLiteral("Введённый текст"), 2, 13, 4, 120, 26) != 0)
    return -1;
  if (isOperatorView()) {
    m_face = new QLineEdit(this);
    QObject::connect(m_face, &QLineEdit::editingFinished, this,
                     [this] { applyText(m_face->text(), true, true); });
    setInnerWidget(m_face);
  }
  applyText(m_text, false, false);
  return 0;
}

void TextInput::applyText(const QString& text, bool send, bool toTwin) {
  m_text = text;
  component_base::ContactDescriptor& c = contacts()[0];
  c.lastText = text, c.valueKind = 4, c.hasValue = 1;
  if (m_face && m_face->text() != text) m_face->setText(text);
  if (send && isRunning()) SendContactValue(1, text, 0, component_base::BUS_TEXT);
  if (toTwin)
    if (TextInput* twin = twinAs<TextInput>()) twin->applyText(text, send, false);
}

void TextInput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Text"), m_text, QString());
  if (px.isLoading()) applyText(m_text, false, false);
}

}  // namespace basic
