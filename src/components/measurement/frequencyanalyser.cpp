/*
 * Feeds sample arrays to a spectrum analyser and publishes the spectrum and its peak. Settings
 * fields hold list indices that settingsChanged turns into analyser settings. When onArray
 * completes a frame, it sends the bins, peak frequency and level to the contacts and hands the
 * same data to the twin, whose face draws it.
 */
#include "faces.h"
#include "measurementcomponents.h"

namespace measurement {

namespace {

// The order must match WindowFunction, because the chosen index is cast straight to that enum.
const QStringList& windowNames() {
  static const QStringList names{QStringLiteral("Прямоугольное"), QStringLiteral("Ханна"),
                                 QStringLiteral("Хэмминга"), QStringLiteral("Блэкмана-Харриса")};
  return names;
}
const QStringList& sizeNames() {
  static const QStringList names = [] {
    // Doubling from 256 to 65536 gives nine entries; index 4 is 4096. The index is what the field
    // stores, so reordering would change the meaning of stored choices.
    QStringList list;
    for (int n = SpectrumAnalyzer::kMinSize; n <= SpectrumAnalyzer::kMaxSize; n *= 2)
      list << QString::number(n);
    return list;
  }();
  return names;
}
const QStringList& scaleNames() {
  static const QStringList names{QStringLiteral("Линейная"), QStringLiteral("дБ")};
  return names;
}

}  // namespace

Spectrum::Spectrum(const platform::Guid& clsid, const automation::ControlCreateParams& params)
    : MeasurementComponent(clsid, params) {
  fields().addChoice(1, "Window", QStringLiteral("Окно"), windowNames(), m_window);
  fields().addChoice(2, "FFTSize", QStringLiteral("Размер БПФ"), sizeNames(), m_size);
  fields().addInteger(3, "Averages", QStringLiteral("Число усреднений"), m_averages, 1, 1000);
  fields().addChoice(4, "Scale", QStringLiteral("Шкала"), scaleNames(), m_scale);
  fields().addReal(5, "SampleRate", QStringLiteral("Частота дискретизации входа, Гц"), m_sampleRate,
                   1, 1e7);
  // Configures the analyser from the initial field values before samples can arrive.
  settingsChanged();
}

int Spectrum::onCreate() {
  static constexpr ContactSpec contacts[] = {
      {kArrayIn, "Сигнал", "Отсчёты сигнала (массив)", true, kInArray},
      {kSpectrumOut, "Спектр", "Амплитудный спектр (массив)", false, kOutArray},
      {kFrequencyOut, "Частота", "Частота пика, Гц", false, kOutSignal},
      {kLevelOut, "Уровень", "Уровень пика", false, kOutSignal},
  };
  if (createWithContacts(QStringLiteral("Спектр"), contacts, 70, 320, 200) != 0) return -1;
  if (isOperatorView()) {
    m_face = new SpectrumFace(this);
    setInnerWidget(m_face);
  }
  return 0;
}

void Spectrum::settingsChanged() {
  SpectrumSettings s;
  s.window = static_cast<WindowFunction>(m_window);
  s.fftSize = sizeNames().value(m_size).toInt();
  s.averages = m_averages;
  s.decibels = m_scale == 1;
  s.sampleRate = m_sampleRate;
  const SpectrumSettings& now = m_analyzer.settings();
  // configure drops the frames gathered so far, so it runs only when a setting really differs.
  if (s.window != now.window || s.fftSize != now.fftSize || s.averages != now.averages ||
      s.decibels != now.decibels || s.sampleRate != now.sampleRate)
    m_analyzer.configure(s);
}

void Spectrum::OnRunStateMessage(platform::WPARAM running) {
  MeasurementComponent::OnRunStateMessage(running);
  // Resetting at the start rather than the stop keeps the last spectrum available after a run.
  if (isRunning()) m_analyzer.reset();
}

void Spectrum::onArray(int contact, std::span<const float> values) {
  // An array that completes several frames still produces one output, the state after the last of
  // them.
  if (contact != kArrayIn || m_analyzer.feed(values) == 0) return;
  const SpectrumPeak peak = m_analyzer.peak();
  sendFloats(kSpectrumOut, m_analyzer.spectrum(), true);  // reported: what its face draws
  sendFloat(kFrequencyOut, static_cast<float>(peak.frequency));
  sendFloat(kLevelOut, static_cast<float>(peak.level));
  if (Spectrum* twin = twinAs<Spectrum>()) twin->showSpectrum(m_analyzer.spectrum(), peak, false);
}

// Scale and rate come from this twin's own fields, so they have to agree with those of the twin
// that computed the bins. Without a face the call does nothing.
void Spectrum::showSpectrum(std::span<const float> bins, SpectrumPeak peak, bool) {
  if (m_face) m_face->setSpectrum(bins, m_scale == 1, m_sampleRate, peak.frequency, peak.level);
}

}  // namespace measurement
