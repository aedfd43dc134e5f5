/*
 * Evaluates a text expression over four inputs and sends the result on. settingsChanged parses the
 * text when it changes, and onValue stores each arriving input and evaluates once the inputs the
 * formula needs are known. Results and parse errors go through show, which updates the label here
 * and on the twin.
 */
#include <QLabel>

#include "measurementcomponents.h"

namespace measurement {

FormulaChannel::FormulaChannel(const platform::Guid& clsid,
                               const automation::ControlCreateParams& params)
    : MeasurementComponent(clsid, params) {
  fields().addText(1, "Expression", QStringLiteral("Выражение от входов a, b, c, d"), m_text);
}

int FormulaChannel::onCreate() {
  static constexpr ContactSpec contacts[] = {
      {1, "a", "Вход a", true, kInSignal},
      {2, "b", "Вход b", true, kInSignal},
      {3, "c", "Вход c", true, kInSignal},
      {4, "d", "Вход d", true, kInSignal},
      {kOut, "Результат", "Значение выражения", false, kOutSignal},
  };
  if (createWithContacts(QStringLiteral("Формула"), contacts, 80, 180, 26) != 0) return -1;
  if (isOperatorView()) {
    m_face = new QLabel(this);
    m_face->setFrameShape(QFrame::Panel);
    m_face->setFrameShadow(QFrame::Sunken);
    setInnerWidget(m_face);
  }
  // Makes a non-empty text parse again now that the face exists to show it.
  m_parsedText.clear();
  settingsChanged();
  return 0;
}

QString FormulaChannel::shownText() const {
  return m_face ? m_face->text() : QString();
}

void FormulaChannel::settingsChanged() {
  // Unchanged text that already gave a formula or an error is skipped, so the error event is not
  // repeated.
  if (m_text == m_parsedText && (m_formula.valid() || !m_error.message.isEmpty())) return;
  m_parsedText = m_text;
  m_formula = Formula::parse(m_text, &m_error);
  if (!m_error.message.isEmpty()) {
    const QString text =
        QStringLiteral("Ошибка в позиции %1: %2").arg(m_error.position + 1).arg(m_error.message);
    // The face shows it; the container hears it (to journal it with the caption) once per change
    // of the text, from the design twin only.
    if (!isOperatorView()) FireEvent112(text, m_error.position);
    show(text, true);
  } else {
    show(m_text, true);
  }
}

void FormulaChannel::OnRunStateMessage(platform::WPARAM running) {
  MeasurementComponent::OnRunStateMessage(running);
  // The old numbers stay in m_inputs but are ignored until their bits are set again.
  m_known = 0;  // values of a previous run are not inputs of this one
}

void FormulaChannel::onValue(int contact, double value) {
  if (contact < 1 || contact > 4) return;
  m_inputs[static_cast<std::size_t>(contact - 1)] = value;
  // Input c is contact 3 and sets bit 2. If the formula needs mask 5, a alone gives 1 & 5 = 1 and
  // it waits for c.
  m_known |= 1u << (contact - 1);
  // Nothing leaves until every input the expression reads has a value.
  const unsigned needed = m_formula.inputsUsed();
  if (!m_formula.valid() || (m_known & needed) != needed) return;
  const std::optional<double> result = m_formula.evaluate(m_inputs);
  // Without a result the output contact sends nothing; only the display changes.
  if (!result) {
    show(QStringLiteral("%1 = —").arg(m_text), true);
    return;
  }
  sendFloat(kOut, static_cast<float>(*result));
  show(QStringLiteral("%1 = %2").arg(m_text).arg(*result, 0, 'g', 6), true);
}

void FormulaChannel::show(const QString& text, bool toTwin) {
  if (m_face) m_face->setText(text);
  // The twin is called with false, which stops the two from calling each other endlessly.
  if (toTwin)
    if (FormulaChannel* twin = twinAs<FormulaChannel>()) twin->show(text, false);
}

}  // namespace measurement
