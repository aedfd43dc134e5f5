#include "opcinput.h"

#include <time.h>

#include <QDateTime>
#include <QLabel>
#include <functional>

namespace opcinput {

using namespace automation;
using component_base::bitsFromFloat;
using component_base::floatFromBits;

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

namespace {

// Only the top two bits of the low byte count, so 216 (0xD8) is still Good; 0x80 and 0x00 both end
// up as Bad.
QString qualityText(std::uint16_t quality) {
  switch (quality & 0xC0) {
    case 0xC0:
      return QStringLiteral("Good");
    case 0x40:
      return QStringLiteral("Uncertain");
    default:
      return QStringLiteral("Bad");
  }
}

// The local time of a second as the faces show it. Worked out once a second for all inputs (each
// working out looks up the time zone), since the values of one second reach many of them.
const QString& clockText(qint64 second) {
  static qint64 shownSecond = -1;
  static QString text;
  if (second != shownSecond) {
    shownSecond = second;
    text = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("HH:mm:ss"));
  }
  return text;
}

// The wall clock to the kernel's tick: the face shows whole seconds, and the precise clock costs a
// good part of a value's delivery.
qint64 coarseNowMs() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return QDateTime::currentMSecsSinceEpoch();
  return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The face tells when it is shown: what came while it was hidden is shown then.
class FaceLabel : public QLabel {
 public:
  FaceLabel(QWidget* parent, std::function<void()> shown)
      : QLabel(parent), m_shown(std::move(shown)) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QLabel::showEvent(event);
    m_shown();
  }

 private:
  std::function<void()> m_shown;
};

// Text is turned down before the conversion is tried, so a string such as "12" stays text on the
// label and on the contact.
bool isNumber(const Variant& v) {
  Variant number;
  return !v.value().isEmpty() && !v.bstr() && v.changeType(VT_R8, number) >= 0;
}

}  // namespace

OpcInput::OpcInput(const platform::Guid& clsid, const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {
  addProperty(
      1, QStringLiteral("Value"), VT_VARIANT, [this] { return m_value; }, nullptr,
      QStringLiteral("Последнее значение"));
  addProperty(
      2, QStringLiteral("Quality"), VT_I4, [this] { return Variant::i4(m_quality); }, nullptr,
      QStringLiteral("Качество последнего значения"));
  addMethod(4, QStringLiteral("Refresh"), {}, VT_EMPTY, [this](std::span<Variant>, Variant&) {
    showValue();
    return S_OK;
  });
  m_fields.serveText(9, QStringLiteral("Items"), QStringLiteral("Теги OPC (через ;)"), m_items);
  m_fields.serveText(10, QStringLiteral("Servers"), QStringLiteral("Серверы OPC (через ;)"),
                     m_servers);
  m_fields.serveText(12, QStringLiteral("Hosts"), QStringLiteral("Компьютеры (через ;)"), m_hosts);
  addMethod(15, QStringLiteral("SetValue"), {VT_VARIANT, VT_I2}, VT_EMPTY,
            [this](std::span<Variant> args, Variant&) {
              takeValue(args[0].value(), static_cast<std::uint16_t>(args[1].toInt()));
              return S_OK;
            });
  addProperty(
      16, QStringLiteral("Output"), VT_BOOL, [this] { return Variant::boolean(m_output != 0); },
      [this](const Variant& v) {
        m_output = v.toBool() ? 1 : 0;
        setModified();
        return S_OK;
      },
      QStringLiteral("Записывать значение на сервер в каждом цикле"));
}

int OpcInput::onCreate() {
  if (CreateComponent(QStringLiteral("OPC")) != 0) return -1;
  AddContact(1, QStringLiteral("Значение"), QStringLiteral("Значение тега OPC"), 1.f, 0.35f, 2, 1,
             1, false, false);
  AddContact(2, QStringLiteral("Запись"), QStringLiteral("Значение для записи в тег OPC"), 0.f,
             0.65f, 1, 12, 1, false, false);
  SetContactSides(true, true, false, false);
  SetDefaultSizes(62, 52, 180, 40, true);
  SetDefaultCaption(QStringLiteral("OPC"));
  setModified(false);
  if (isOperatorView()) {
    m_face = new FaceLabel(this, [this] {
      if (m_faceBehind) showValue();
    });
    m_face->setTextFormat(Qt::PlainText);
    m_face->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_face->setFrameShape(QFrame::Panel);
    m_face->setFrameShadow(QFrame::Sunken);
    m_face->setText(QStringLiteral("---"));
    setInnerWidget(m_face);
  }
  return 0;
}

void OpcInput::takeValue(const Variant& value, std::uint16_t quality) {
  m_value = value;
  m_quality = quality;
  // UTC: the local time is worked out only for the face, once a second for all inputs.
  m_timeMs = coarseNowMs();
  showValue();
  // Contact 1 always holds the last value, so a partner's request is answered at any time.
  component_base::ContactDescriptor& c = contacts()[0];
  c.hasValue = 1;
  // Shared already after the first value: the assignment would touch the text's count each time.
  if (!c.companionText.isSharedWith(helpString())) c.companionText = helpString();
  if (isNumber(value)) {
    c.valueKind = 1;
    // A boolean travels as 1 or 0, not as the automation true (−1).
    c.lastReal = value.value().type() == VT_BOOL ? (value.toBool() ? 1.f : 0.f)
                                                 : static_cast<float>(value.toDouble());
    if (isRunning())
      SendContactValue(1, helpString(), bitsFromFloat(c.lastReal), component_base::BUS_REAL);
  } else {
    c.valueKind = 4;
    c.lastText = value.toText();
    if (isRunning()) SendContactValue(1, c.lastText, 0, component_base::BUS_TEXT);
  }
}

void OpcInput::showValue() {
  if (!m_face) return;
  // A hidden face is not painted: its text is made when it is shown (thousands of inputs of a page
  // not in front, or of a run without a screen, would spend most of a value's cost on it).
  m_faceBehind = !m_face->isVisible();
  if (m_faceBehind) return;
  if (m_timeMs < 0) {
    m_face->setText(QStringLiteral("---"));
    return;
  }
  // Six significant digits: a measured double's full 17 would not fit the face.
  const QString value =
      isNumber(m_value) ? QString::number(m_value.toDouble(), 'g', 6) : m_value.toText();
  m_face->setText(
      QStringLiteral("%1\n%2  %3").arg(value, qualityText(m_quality), clockText(m_timeMs / 1000)));
}

std::int32_t OpcInput::RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                                   std::int32_t value, std::int32_t type) {
  // Types outside the cases ask for no write, yet every message still goes on to the base class
  // unchanged.
  if (contact == 2 && isRunning()) {
    switch (type) {
      case component_base::BUS_INT:
        requestWrite(Variant::i4(value));
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8:
        requestWrite(Variant::r4(floatFromBits(value)));
        break;
      case component_base::BUS_TEXT:
      case component_base::BUS_TEXT2:
        requestWrite(Variant::text(text));
        break;
      default:
        break;
    }
  }
  return CQovBasicOle::RefreshData(sender, contact, text, value, type);
}

// 192 is 0xC0, the code that qualityText shows as Good.
void OpcInput::requestWrite(const Variant& value) {
  fireEvent(130, std::vector<Variant>{value, Variant::ui1(192), Variant::text(m_servers),
                                      Variant::text(m_items), Variant::text(m_hosts)});
}

// Value, quality and time are not exchanged here; only the settings are.
void OpcInput::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  px.exchange(QStringLiteral("Items"), m_items, QString());
  px.exchange(QStringLiteral("Servers"), m_servers, QString());
  px.exchange(QStringLiteral("Hosts"), m_hosts, QString());
  px.exchange(QStringLiteral("Output"), m_output, 0);
}

}  // namespace opcinput
