#include "components/measurement/core/scopetrigger.h"
#include "faces.h"
#include "measurementcomponents.h"

namespace measurement {

Scope::Scope(const platform::Guid& clsid, const automation::ControlCreateParams& params)
    : MeasurementComponent(clsid, params) {
  fields().addInteger(1, "Points", QStringLiteral("Точек на экран (развёртка)"), m_points, 16,
                      65536);
  fields().addFlag(2, "AutoScale", QStringLiteral("Автоматический масштаб"), m_autoScale);
  fields().addReal(3, "ScaleMin", QStringLiteral("Нижняя граница шкалы"), m_min, -1e12, 1e12);
  fields().addReal(4, "ScaleMax", QStringLiteral("Верхняя граница шкалы"), m_max, -1e12, 1e12);
  fields().addFlag(5, "Trigger", QStringLiteral("Синхронизация по фронту канала 1"), m_trigger);
  fields().addReal(6, "TriggerLevel", QStringLiteral("Уровень синхронизации"), m_level, -1e12,
                   1e12);
  fields().addFlag(7, "Hold", QStringLiteral("Стоп-кадр"), m_hold);
}

int Scope::onCreate() {
  static constexpr ContactSpec contacts[] = {
      {1, "Канал 1", "Канал 1 (массив или значение)", true, kInAny},
      {2, "Канал 2", "Канал 2 (массив или значение)", true, kInAny},
      {3, "Канал 3", "Канал 3 (массив или значение)", true, kInAny},
      {4, "Канал 4", "Канал 4 (массив или значение)", true, kInAny},
  };
  if (createWithContacts(QStringLiteral("Осциллограф"), contacts, 80, 320, 200) != 0) return -1;
  if (isOperatorView()) {
    m_face = new ScopeFace(*this, this);
    setInnerWidget(m_face);
  }
  return 0;
}

void Scope::settingsChanged() {
  // With a minimum of 2 and a maximum of -5, the maximum becomes 3.
  if (m_max <= m_min) m_max = m_min + 1;  // a fixed scale needs a span
  requestRepaint();
}

void Scope::onValue(int contact, double value) {
  const float v = static_cast<float>(value);
  // The span points at a local variable, which works because accept() copies the samples before it
  // returns.
  accept(contact - 1, std::span<const float>(&v, 1), true);
}

void Scope::onArray(int contact, std::span<const float> values) {
  accept(contact - 1, values, true);
}

void Scope::accept(int channel, std::span<const float> values, bool toTwin) {
  // Contacts 1 to 4 arrive here as channels 0 to 3.
  if (channel < 0 || channel >= kChannels) return;
  if (!m_hold) {
    // Two screens are kept, so a trigger edge in the older one still has a full screen after it.
    std::vector<float>& buffer = m_buffers[static_cast<std::size_t>(channel)];
    const std::size_t keep = static_cast<std::size_t>(m_points) * 2;
    // A block that fills the buffer alone replaces it, so samples about to be dropped are not
    // appended first. Otherwise the oldest go: 1800 held plus 1024 new with a limit of 2048 drops
    // 776.
    if (values.size() >= keep) {
      buffer.assign(values.end() - static_cast<std::ptrdiff_t>(keep), values.end());
    } else {
      buffer.insert(buffer.end(), values.begin(), values.end());
      if (buffer.size() > keep)
        buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
    }
    requestRepaint();
  }
  // Passed on even while this side is held, as the twin decides by its own m_hold.
  if (toTwin)
    if (Scope* twin = twinAs<Scope>()) twin->accept(channel, values, false);
}

std::array<std::span<const float>, Scope::kChannels> Scope::screen() const {
  std::array<std::span<const float>, kChannels> out;
  const auto points = static_cast<std::size_t>(m_points);
  // Counted back from the newest sample and used for all channels, so their newest samples stay
  // lined up even if the buffers differ in length.
  const std::size_t back = screenStartFromNewest(m_buffers[0], points, m_trigger, m_level);
  for (int c = 0; c < kChannels; ++c) {
    const std::vector<float>& b = m_buffers[static_cast<std::size_t>(c)];
    // With 2048 samples, a start 1500 back and 1024 points, the view covers 548 to 1571. A channel
    // with only 600 samples starts at 0 and shows them all.
    const std::size_t from = b.size() > back ? b.size() - back : 0;
    out[static_cast<std::size_t>(c)] =
        std::span<const float>(b).subspan(from, std::min(points, b.size() - from));
  }
  return out;
}

void Scope::setHeld(bool hold, bool toTwin) {
  m_hold = hold;
  requestRepaint();
  if (toTwin)
    if (Scope* twin = twinAs<Scope>()) twin->setHeld(hold, false);
}

void Scope::requestRepaint() {
  // Without a face, as in a twin outside the operator view, there is nothing to repaint.
  if (m_face) scheduleRepaint(m_face);
}

}  // namespace measurement
