#include <QLabel>

#include "measurementcomponents.h"

namespace measurement {

namespace {

const QStringList& shapeNames() {
  // The position in this list is the property's value and is cast straight to Waveform, so the
  // order must follow that enumeration.
  static const QStringList names{QStringLiteral("Синус"), QStringLiteral("Меандр"),
                                 QStringLiteral("Треугольник"), QStringLiteral("Пила"),
                                 QStringLiteral("Белый шум")};
  return names;
}

// The timer only wakes the generator; what is due comes from the clock.
constexpr int kTickMs = 10;

}  // namespace

Generator::Generator(const platform::Guid& clsid, const automation::ControlCreateParams& params)
    : MeasurementComponent(clsid, params) {
  fields().addChoice(1, "Waveform", QStringLiteral("Форма сигнала"), shapeNames(), m_shape);
  fields().addReal(2, "Frequency", QStringLiteral("Частота, Гц"), m_frequency, 0, 1e6);
  fields().addReal(3, "Amplitude", QStringLiteral("Амплитуда"), m_amplitude, 0, 1e9);
  fields().addReal(4, "Offset", QStringLiteral("Смещение"), m_offset, -1e9, 1e9);
  fields().addReal(5, "SampleRate", QStringLiteral("Частота дискретизации, Гц"), m_sampleRate, 1,
                   1e7);
  fields().addInteger(6, "BlockSize", QStringLiteral("Отсчётов в блоке"), m_blockSize, 1, 65536);
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(kTickMs);
  QObject::connect(&m_timer, &QTimer::timeout, this,
                   [this] { deliverDue(m_started.nsecsElapsed()); });
}

int Generator::onCreate() {
  static constexpr ContactSpec contacts[] = {
      {kArrayOut, "Сигнал", "Блок отсчётов (массив)", false, kOutArray},
      {kSampleOut, "Отсчёт", "Последний отсчёт", false, kOutSignal},
  };
  if (createWithContacts(QStringLiteral("Генератор"), contacts, 52, 150, 26) != 0) return -1;
  if (isOperatorView()) {
    m_face = new QLabel(this);
    m_face->setAlignment(Qt::AlignCenter);
    m_face->setFrameShape(QFrame::Panel);
    m_face->setFrameShadow(QFrame::Raised);
    setInnerWidget(m_face);
  }
  settingsChanged();
  return 0;
}

void Generator::settingsChanged() {
  WaveformParams p;
  p.shape = static_cast<Waveform>(m_shape);
  // Above half the sample rate a tone would alias into a different one.
  p.frequency = std::min(m_frequency, m_sampleRate / 2);
  p.amplitude = m_amplitude, p.offset = m_offset, p.sampleRate = m_sampleRate;
  // A change keeps the phase of the next sample; a new rate or block size renumbers the samples
  // from a restarted clock.
  const std::int64_t next = m_clock.nextSample();
  m_source.setParams(p, next);
  if (m_clock.sampleRate() != m_sampleRate || m_clock.blockSize() != m_blockSize) {
    m_clock = BlockClock(m_sampleRate, m_blockSize);
    // The new clock counts from 0, so the source is told that its old sample number next is now 0,
    // which keeps the waveform's phase.
    m_source.renumber(next, 0);
    m_started.restart();
  }
  showSettings();
}

void Generator::showSettings() {
  if (m_face)
    m_face->setText(QStringLiteral("%1 %2 Гц").arg(shapeNames().value(m_shape)).arg(m_frequency));
}

void Generator::OnRunStateMessage(platform::WPARAM running) {
  MeasurementComponent::OnRunStateMessage(running);
  // The design twin carries the links, so it alone generates.
  if (isRunning() && !isOperatorView()) {
    // Clock, source and elapsed time all start from zero before the timer can call deliverDue().
    m_clock = BlockClock(m_sampleRate, m_blockSize);
    m_source.restart();
    m_started.start();
    m_timer.start();
  } else {
    m_timer.stop();
  }
}

void Generator::deliverDue(std::int64_t elapsedNs) {
  const BlockClock::Due due = m_clock.takeDue(elapsedNs);
  m_block.resize(static_cast<std::size_t>(m_blockSize));
  for (int b = 0; b < due.blocks; ++b) {
    // With a block size of 1024 and a first sample of 2048, three due blocks start at 2048, 3072
    // and 4096. The cast keeps the product in 64 bits.
    m_source.fill(due.firstSample + static_cast<std::int64_t>(b) * m_blockSize, m_block);
    sendFloats(kArrayOut, m_block);
    // back() needs a non-empty block, which the property's lower bound of 1 for the block size
    // provides.
    sendFloat(kSampleOut, m_block.back());
  }
}

}  // namespace measurement
