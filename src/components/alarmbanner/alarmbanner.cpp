#include "alarmbanner.h"

#include <QStringList>
#include <algorithm>

#include "automation/alarmlines.h"
#include "bannerface.h"

namespace alarmbanner {

using namespace automation;

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

const ClassMembers& AlarmBanner::members() {
  static const ClassMembersOf<AlarmBanner> table = [] {
    ClassMembersOf<AlarmBanner> t;
    // A method, not a property: what is shown is the run's, not the project's, and a property
    // would be written into the project file.
    t.addMethod(
        1, QStringLiteral("ShownLines"), {}, VT_BSTR,
        [](AlarmBanner& c, std::span<Variant>, Variant& result) {
          result = Variant::text(c.shownText());
          return S_OK;
        },
        QStringLiteral("Показанные тревоги, по строке"));
    return t;
  }();
  return table;
}

AlarmBanner::AlarmBanner(const platform::Guid& clsid, const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {
  useClassMembers(members());
  m_poll.setInterval(kPollMs);
  QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
}

int AlarmBanner::onCreate() {
  if (CreateComponent(QStringLiteral("Тревоги")) != 0) return -1;
  SetDefaultSizes(62, 52, 420, 88, true);
  // Numbered by the banners made, not by design twins (the base's count), which a banner has none
  // of: every one would be "Тревоги_0".
  static int made = 0;
  const QString caption = QStringLiteral("Тревоги_%1").arg(++made);
  SetCaption(caption);
  SetHelpString(caption);
  setModified(false);
  if (isOperatorView()) {
    m_face = new BannerFace(this);
    setInnerWidget(m_face);
    m_poll.start();
  }
  return 0;
}

void AlarmBanner::showEvent(QShowEvent* event) {
  CQovBasicOle::showEvent(event);
  if (m_face) poll();
}

void AlarmBanner::poll() {
  // A page nobody sees asks nothing.
  if (!m_face || !isVisible()) return;
  const int most = m_face->linesThatFit();
  if (most != m_asked) m_version = -1;  // resized: the host's lines were cut for another height
  m_asked = most;
  Variant version = Variant::i8(m_version);
  Variant lines = Variant::text(QString());
  Variant args[] = {Variant::i4(most), Variant::byRef(version), Variant::byRef(lines)};
  fireEvent(kAlarmLinesEvent, args);
  if (version.toInt64() == m_version) return;  // no host, or nothing new
  m_version = version.toInt64();
  m_face->setLines(decodeAlarmLines(lines.toText()));
}

QString AlarmBanner::shownText() const {
  if (!m_face) return {};
  QStringList out;
  const auto& lines = m_face->lines();
  const int shown = std::min(static_cast<int>(lines.size()), m_face->linesThatFit());
  for (int i = 0; i < shown; ++i) out << BannerFace::lineText(lines[static_cast<std::size_t>(i)]);
  return out.join(u'\n');
}

void AlarmBanner::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
}

}  // namespace alarmbanner
