/*
 * Keeps one text and offers it on contact 1. The work is done in applyText, which stores the text,
 * fills the contact, updates the face and, as its flags say, sends the text while running and
 * hands it to the twin. Creation, loading and a write of the Text property only store it; a
 * finished edit and OperatorInput also send it. The contact must exist first, so onCreate makes it
 * before calling applyText.
 */
#include <QLineEdit>

#include "basiccomponents.h"

namespace basic {

using namespace automation;

const ClassMembers& TextInput::members() {
  static const ClassMembersOf<TextInput> table = [] {
    ClassMembersOf<TextInput> t;
    t.addProperty(
        1, QStringLiteral("Text"), VT_BSTR, [](TextInput& c) { return Variant::text(c.m_text); },
        [](TextInput& c, const Variant& v) {
          c.applyText(v.toText(), false, false);
          c.setModified();
          return S_OK;
        },
        QStringLiteral("Текст"));
    // A person's input from elsewhere (the web view): what finishing an edit of the face does.
    t.addMethod(
        kOperatorInputDispid, QStringLiteral("OperatorInput"), {VT_BSTR}, VT_EMPTY,
        [](TextInput& c, std::span<Variant> a, Variant&) {
          if (a.empty()) return DISP_E_BADPARAMCOUNT;
          c.applyText(a[0].toText(), true, true);
          return S_OK;
        },
        QStringLiteral("Ввод текста"));
    return t;
  }();
  return table;
}

TextInput::TextInput(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params) {
  useClassMembers(members());
}

int TextInput::onCreate() {
  if (createWithContact(QStringLiteral("Текст"), QStringLiteral("Текст"),
                        QStringLiteral("Введённый текст"), 2, 13, 4, 120, 26) != 0)
    return -1;
  applyText(m_text, false, false);
  return 0;
}

void TextInput::buildFace() {
  m_face = new QLineEdit(m_text, this);
  QObject::connect(m_face, &QLineEdit::editingFinished, this,
                   [this] { applyText(m_face->text(), true, true); });
  setInnerWidget(m_face);
}

void TextInput::applyText(const QString& text, bool send, bool toTwin) {
  m_text = text;
  component_base::ContactDescriptor& c = contacts()[0];
  c.lastText = text, c.valueKind = 4, c.hasValue = 1;
  // Setting the text moves the cursor to the end and clears the undo history, so an equal text,
  // such as one just typed into this face, is left alone.
  if (m_face && m_face->text() != text) m_face->setText(text);
  if (send && isRunning()) SendContactValue(1, text, 0, component_base::BUS_TEXT);
  if (toTwin)
    if (TextInput* twin = twinAs<TextInput>()) twin->applyText(text, send, false);
}

void TextInput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Text"), m_text, QString());
  // The exchange wrote m_text directly; the contact and the face still have to follow it.
  if (px.isLoading()) applyText(m_text, false, false);
}

}  // namespace basic
