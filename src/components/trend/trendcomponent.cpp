/*
 * Connects a trend's contacts to its drawing face and to the store of recorded values. A component
 * can exist as two instances, a design twin and an operator view; keeper() picks the one whose
 * pens, window and reader are used, and messages arriving at either are passed to it. At the start
 * of a run the pens take their sources from the links, history is read in the background up to
 * that moment, and live values are appended behind it. Panning further back triggers more reads,
 * each ending where the loaded part begins.
 */
#include "trendcomponent.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/recordinghistory.h"
#include "platform/widgets/windowops.h"
#include "trendface.h"

namespace trend {

using namespace automation;
using component_base::PropertyExchange;

namespace {

constexpr int kFollowTickMs = 500;

std::int64_t nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

TrendComponent::TrendComponent(const platform::Guid& clsid, const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {
  // The limits, 1 to 2678400 seconds, are those TimeWindow clamps its span to.
  m_fields.addReal(1, "SpanSeconds", QStringLiteral("Показанный интервал времени, с"),
                   m_spanSeconds, 1, static_cast<double>(TimeWindow::kMaxSpanMs / 1000));
  m_fields.addFlag(2, "AutoScale", QStringLiteral("Автоматический масштаб"), m_autoScale);
  m_fields.addReal(3, "ScaleMin", QStringLiteral("Нижняя граница шкалы"), m_min, -1e12, 1e12);
  m_fields.addReal(4, "ScaleMax", QStringLiteral("Верхняя граница шкалы"), m_max, -1e12, 1e12);
  m_fields.addReal(5, "GapSeconds",
                   QStringLiteral("Разрыв линии при паузе дольше, с (0: без разрывов)"),
                   m_gapSeconds, 0, 86400);
  m_fields.addInteger(6, "LivePoints", QStringLiteral("Наибольшее число точек пера"), m_livePoints,
                      1000, 5'000'000);
  // What scripts ask of the pens (numbered from 1), of the twin that keeps them.
  const auto penOf = [this](const Variant& v) -> const Pen* {
    // Pens count from 1 here and from 0 in m_pens. The keeper is looked up on each call, so a twin
    // that appears later is found.
    const int i = v.toInt();
    return i >= 1 && i <= kPens ? &keeper().m_pens[static_cast<std::size_t>(i - 1)] : nullptr;
  };
  addMethod(7, QStringLiteral("PenSource"), {VT_I4}, VT_BSTR,
            [penOf](std::span<Variant> args, Variant& result) {
              const Pen* p = penOf(args[0]);
              if (!p) return E_INVALIDARG;
              result = Variant::text(p->source.caption);
              return S_OK;
            });
  addMethod(8, QStringLiteral("PointCount"), {VT_I4}, VT_I4,
            [penOf](std::span<Variant> args, Variant& result) {
              const Pen* p = penOf(args[0]);
              if (!p) return E_INVALIDARG;
              result = Variant::i4(static_cast<std::int32_t>(p->points.size()));
              return S_OK;
            });
  addMethod(9, QStringLiteral("PointValue"), {VT_I4, VT_I4}, VT_R8,
            [penOf](std::span<Variant> args, Variant& result) {
              const Pen* p = penOf(args[0]);
              const int index = args[1].toInt();
              // Unlike the pen number, the point index starts at 0, at the oldest point held. It
              // names no fixed point: trimming and prepended history both shift it.
              if (!p || index < 0 || static_cast<std::size_t>(index) >= p->points.size())
                return E_INVALIDARG;
              result = Variant::r8(p->points.points()[static_cast<std::size_t>(index)].value);
              return S_OK;
            });
  addMethod(10, QStringLiteral("ReadingHistory"), {}, VT_BOOL,
            [this](std::span<Variant>, Variant& result) {
              result = Variant::boolean(keeper().readingHistory());
              return S_OK;
            });
  m_window = TimeWindow(static_cast<std::int64_t>(m_spanSeconds * 1000), nowMs());
  m_follow.setInterval(kFollowTickMs);
  QObject::connect(&m_follow, &QTimer::timeout, [this] {
    // After a pan the timer keeps ticking but neither moves the window nor repaints, until follow
    // is called.
    if (!m_window.following()) return;
    m_window.advanceTo(nowMs());
    repaint();
  });
}

int TrendComponent::onCreate() {
  if (CreateComponent(QStringLiteral("Тренд")) != 0) return -1;
  // Contact numbers run from 1 to kPens; RefreshData and linkedSources subtract one to reach the
  // pen.
  for (int i = 0; i < kPens; ++i)
    AddContact(i + 1, QStringLiteral("Перо %1").arg(i + 1),
               QStringLiteral("Значение пера %1").arg(i + 1), 0.f,
               static_cast<float>(i + 1) / (kPens + 1), 1, 2, 1, false, false);
  SetContactSides(true, false, false, false);
  SetDefaultSizes(62, 80, 420, 220, true);
  SetDefaultCaption(QStringLiteral("Тренд"));
  setModified(false);
  // Only an operator view gets a face; in a design twin repaint() does nothing.
  if (isOperatorView()) {
    m_face = new TrendFace(*this, this);
    setInnerWidget(m_face);
  }
  return 0;
}

// An operator view is its own keeper. A design twin uses the window named by m_secondIdentifier if
// that resolves to a TrendComponent in operator view, and otherwise itself, so the result is
// always usable.
TrendComponent& TrendComponent::keeper() {
  if (isOperatorView()) return *this;
  auto* twin = dynamic_cast<TrendComponent*>(
      platform::targetFromHandle(static_cast<platform::HWND>(m_secondIdentifier)));
  return twin && twin->isOperatorView() ? *twin : *this;
}

// --- the run ---

void TrendComponent::OnRunStateMessage(platform::WPARAM running) {
  CQovBasicOle::OnRunStateMessage(running);
  // The design twin starts its keeper; an operator twin alone starts itself.
  if (isOperatorView() && m_secondIdentifier != 0 &&
      platform::targetFromHandle(static_cast<platform::HWND>(m_secondIdentifier)))
    return;
  if (running)
    keeper().beginRun(linkedSources());
  else
    keeper().endRun();
}

std::array<PenSource, TrendComponent::kPens> TrendComponent::linkedSources() {
  std::array<PenSource, kPens> sources;
  for (const component_base::PartnerLink& link : partnerLinks()) {
    if (link.ownContact < 1 || link.ownContact > kPens) continue;
    PenSource& s = sources[static_cast<std::size_t>(link.ownContact - 1)];
    // A link whose caption came back empty does not claim the input; a later link to the same
    // contact can still fill it.
    if (!s.caption.isEmpty()) continue;  // the first source of an input names the pen
    QString caption;
    // A partner without a component pointer is asked for its caption through event 109, by window
    // handle.
    if (link.partnerComponent) {
      caption = link.partnerComponent->caption();
    } else {
      IDispatch* dispatch = nullptr;
      FireEvent109(static_cast<std::int32_t>(link.partnerWindow), dispatch, caption);
    }
    s = {caption, link.partnerContact};
  }
  return sources;
}

// Replaces the sources but not the points, so a pen linked anew during a run keeps the values it
// already shows.
void TrendComponent::setSources(const std::array<PenSource, kPens>& sources) {
  for (std::size_t i = 0; i < sources.size(); ++i) m_pens[i].source = sources[i];
  repaint();
}

// The order matters: span and end must be set before the first read, which starts at the window's
// start, and so must the floor, which readBefore clamps to. The NaN point stamped `now` separates
// history, read up to but not including `now`, from the live values appended later. Without a
// store the old points stay, with the NaN after them.
void TrendComponent::beginRun(const std::array<PenSource, kPens>& sources) {
  const std::int64_t now = nowMs();
  setSources(sources);
  m_reader.cancel();
  // A cancelled read does not call back, so its callback cannot clear this flag.
  m_readPending = false;
  m_historyError.clear();
  m_window.setSpan(static_cast<std::int64_t>(m_spanSeconds * 1000));
  m_window.follow(now);
  const platform::RecordingHistory recording = platform::recordingHistory();
  m_historyUrl = recording.url, m_projectFile = recording.projectFile;
  if (!m_historyUrl.isEmpty()) {
    // What was recorded before this run comes from the store; what the run brings is appended.
    for (Pen& p : m_pens) p.points.clear();
    m_loadedFromMs = now;
    m_historyFloorMs = now - TimeWindow::kMaxSpanMs;
    readBefore(m_window.fromMs(), now);
  }
  // This run's values do not continue the line of the last run's (recorded or kept): a break.
  for (Pen& p : m_pens)
    if (!p.source.caption.isEmpty() && (!m_historyUrl.isEmpty() || !p.points.empty()))
      p.points.append({now, std::numeric_limits<double>::quiet_NaN()});
  m_follow.start();
  repaint();
}

// Stops only the moving of the window; points stay on view and a read under way may still deliver.
void TrendComponent::endRun() {
  m_follow.stop();
  repaint();
}

void TrendComponent::addLive(int pen, std::int64_t timeMs, double value) {
  if (pen < 0 || pen >= kPens) return;
  m_pens[static_cast<std::size_t>(pen)].points.append({timeMs, value});
  repaint();
}

// The contact's descriptor is updated on the instance that got the message, the point goes to the
// keeper. Points are stamped with the time of arrival here. The base class sees the message in
// every case, including texts and other contacts.
std::int32_t TrendComponent::RefreshData(std::int32_t sender, std::int32_t number,
                                         const QString& text, std::int32_t value,
                                         std::int32_t type) {
  if (number >= 1 && number <= kPens) {
    component_base::ContactDescriptor* c = nullptr;
    for (component_base::ContactDescriptor& d : contacts())
      if (d.number == number && d.side == 1) c = &d;
    switch (type) {
      case component_base::BUS_INT:
        if (c) c->hasValue = 1, c->valueKind = 0, c->lastInteger = value;
        keeper().addLive(number - 1, nowMs(), value);
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8: {
        // The 32-bit integer carries the real's bits for all three kinds, so a point has single
        // precision at most.
        const float v = component_base::floatFromBits(value);
        if (c) c->hasValue = 1, c->valueKind = 1, c->lastReal = v;
        keeper().addLive(number - 1, nowMs(), v);
        break;
      }
      default:
        break;  // a text has no place on a trend
    }
  }
  return CQovBasicOle::RefreshData(sender, number, text, value, type);
}

// --- links ---

std::int32_t TrendComponent::connectionInfo(std::int32_t ownWindow, std::int32_t ownContact,
                                            std::int32_t partnerWindow,
                                            std::int32_t partnerContact) {
  const std::int32_t result =
      CQovBasicOle::connectionInfo(ownWindow, ownContact, partnerWindow, partnerContact);
  // Read after the base class has handled the connection, and for all inputs again, since the
  // first named source of each input decides.
  keeper().setSources(linkedSources());
  return result;
}

void TrendComponent::OnLinkRemovedMessage(platform::HWND partner, std::int32_t ownContact) {
  CQovBasicOle::OnLinkRemovedMessage(partner, ownContact);
  keeper().setSources(linkedSources());
}

// --- reading recorded values ---

void TrendComponent::readBefore(std::int64_t fromMs, std::int64_t toMs) {
  fromMs = std::max(fromMs, m_historyFloorMs);
  if (m_historyUrl.isEmpty() || fromMs >= toMs || readingHistory()) return;
  HistoryRequest request;
  request.url = m_historyUrl, request.projectFile = m_projectFile;
  request.fromMs = fromMs, request.toMs = toMs;
  request.maxPointsPerPen = static_cast<std::size_t>(m_livePoints);
  // One entry per pen, linked or not, so that result i belongs to pen i.
  for (const Pen& p : m_pens) request.pens.push_back(p.source);
  m_readPending = m_reader.start(std::move(request), this,
                                 [this](const HistoryRequest& done, HistoryResult& result) {
                                   m_readPending = false;
                                   if (!result.ok) {
                                     // Asked for no more: the error stays on the face.
                                     m_historyError = result.error;
                                     // Raising the floor to the loaded start makes the next
                                     // readBefore find fromMs equal to toMs and return at once.
                                     // beginRun lowers it again.
                                     m_historyFloorMs = m_loadedFromMs;
                                   } else {
                                     for (std::size_t i = 0; i < result.pens.size(); ++i)
                                       m_pens[i].points.prepend(result.pens[i]);
                                     // Set even if the range held no values, so an empty stretch
                                     // is not read twice. Since each read ends at the old
                                     // m_loadedFromMs, its points can go in front of those held.
                                     m_loadedFromMs = done.fromMs;
                                   }
                                   windowChanged();
                                 });
  repaint();
}

// To be called after the window moves. With a span of 600 s and a start 100 s before the loaded
// part, it reads from 250 s before that part up to it.
void TrendComponent::windowChanged() {
  if (m_window.fromMs() < m_loadedFromMs) {
    // A quarter of a window more than asked, so a slow pan does not read at every step.
    readBefore(m_window.fromMs() - m_window.spanMs() / 4, m_loadedFromMs);
  }
  repaint();
}

void TrendComponent::followLive() {
  m_window.follow(nowMs());
  windowChanged();
}

void TrendComponent::repaint() {
  if (m_face) m_face->scheduleRepaint();
}

// --- properties ---

void TrendComponent::settingsChanged() {
  // Equal limits of 50 become 50 to 51.
  if (m_max <= m_min) m_max = m_min + 1;  // a fixed scale needs a span
  m_window.setSpan(static_cast<std::int64_t>(m_spanSeconds * 1000));
  // A smaller limit drops the oldest points of each pen at once.
  for (Pen& p : m_pens) p.points.setCapacity(static_cast<std::size_t>(m_livePoints));
  repaint();
}

void TrendComponent::DoPropExchange(PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  m_fields.exchange(px);
  // Loaded values have to be carried over to the window and the pens; saving changes nothing.
  if (px.isLoading()) settingsChanged();
}

}  // namespace trend
