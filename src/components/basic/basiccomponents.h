#pragma once
// The bundled basic components: a selector, a button, an indicator, a text input and a pulse. Each
// has a design twin (a block with one contact) and an operator twin (a small face). The twins keep
// each other up to date through SecondIdent; values travel only through the base's bus operations.

#include <QPointer>

#include "component_base/qovbasicole.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace basic {

component_base::ComponentModuleState& moduleState();

// "OperatorInput": the input a person gives a face from elsewhere than the face itself (the web
// view), which runs what the face's own edit runs. The same member in every class that has one.
inline constexpr automation::DISPID kOperatorInputDispid = 100;

// The shared part: finding the twin, the common property exchange and the face.
//
// An operator twin's face is made when the twin is first shown. Until then nothing can see or
// type into it, and every component keeps what its face shows (value, text, period), so a page
// nobody looks at never pays for its faces' widgets and text layout, and a face made late shows
// the current state.
class BasicComponent : public component_base::CQovBasicOle {
 public:
  BasicComponent(const platform::Guid& clsid, const automation::ControlCreateParams& params);

 protected:
  void showEvent(QShowEvent* event) override;
  void makeFaceIfSeen();
  // Makes the operator twin's face from the component's current state.
  virtual void buildFace() = 0;
  template <class T>
  T* twinAs() const {
    return dynamic_cast<T*>(
        platform::targetFromHandle(static_cast<platform::HWND>(m_secondIdentifier)));
  }
  // Creation with one contact, the block and face sizes and the default caption.
  int createWithContact(const QString& name, const QString& contactName, const QString& hint,
                        int side, int type, int valueKind, int faceWidth, int faceHeight);
};

class Selector : public BasicComponent {
 public:
  Selector(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  float value() const { return m_value; }
  // Takes a new value (from the face, a property write or the twin) and sends it while running.
  void applyValue(float value, bool toTwin);
  // A person's entry (the face's or OperatorInput): within the range, to both twins.
  void enterValue(float value);

 protected:
  void buildFace() override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // The class's members, shared by all its components.
  static const automation::ClassMembers& members();
  // Writes a bound or the step and moves the face's range with it.
  automation::HRESULT setLimit(float& field, const automation::Variant& v);
  float boundedValue(float value) const;
  float m_value = 0, m_minimum = 0, m_maximum = 100, m_step = 1;
  QPointer<QDoubleSpinBox> m_face;
  bool m_typing = false;  // the value comes from the face: it is not written back to it
};

class Button : public BasicComponent {
 public:
  Button(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // A click: 1 from contact 1 while running, on this twin and its twin.
  void pulse(bool toTwin);

 protected:
  void buildFace() override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // The class's members, shared by all its components.
  static const automation::ClassMembers& members();
  QString m_text = QStringLiteral("Пуск");
  QPointer<QPushButton> m_face;
};

class Indicator : public BasicComponent {
 public:
  Indicator(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  const QString& shownText() const { return m_shown; }
  void show(const QString& text, bool toTwin);

 protected:
  void buildFace() override;
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // The class's members, shared by all its components.
  static const automation::ClassMembers& members();
  std::int32_t m_precision = 2;
  QString m_shown;
  bool m_hasShown = false;  // the face shows "---" until the first value
  QPointer<QLabel> m_face;
};

class TextInput : public BasicComponent {
 public:
  TextInput(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  void applyText(const QString& text, bool send, bool toTwin);

 protected:
  void buildFace() override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // The class's members, shared by all its components.
  static const automation::ClassMembers& members();
  QString m_text;
  QPointer<QLineEdit> m_face;
};

// Pulses while the project runs: 1 and then 0 from its contact once per period, so a running
// project can trigger what waits for a pulse without a person at the keyboard.
class Pulse : public BasicComponent {
 public:
  Pulse(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  std::int32_t period() const { return m_period; }

 protected:
  void buildFace() override;
  void OnRunStateMessage(platform::WPARAM running) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;

 private:
  // The class's members, shared by all its components.
  static const automation::ClassMembers& members();
  void setPeriod(std::int32_t period);
  void tick();

  std::int32_t m_period = 1000;
  QTimer* m_timer = nullptr;
  QPointer<QLabel> m_face;
};

}  // namespace basic
