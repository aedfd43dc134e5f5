#pragma once
// The trend (QOV.Trend.1): up to four pens, each the values arriving at one input contact, drawn
// over time. At the run start it reads what the session has recorded of each linked source (the
// component and contact the input is linked to) and then appends the live values as they come.
// Without a recording the pens show the live values alone, bounded in number.
//
// As with every component, the design twin carries the links; it hands what it receives to its
// operator twin, which keeps the points and has the face.

#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"
#include "components/trend/core/historyreader.h"
#include "components/trend/core/timewindow.h"
#include "components/trend/core/trendpoints.h"

namespace trend {

class TrendFace;

component_base::ComponentModuleState& moduleState();

class TrendComponent : public component_base::CQovBasicOle {
 public:
  static constexpr int kPens = 4;

  TrendComponent(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;

  // What the face and tests read (of the twin that keeps the points).
  const PointSeries& pen(int i) const { return m_pens[static_cast<std::size_t>(i)].points; }
  const PenSource& source(int i) const { return m_pens[static_cast<std::size_t>(i)].source; }
  TimeWindow& timeWindow() { return m_window; }
  const TimeWindow& timeWindow() const { return m_window; }
  bool autoScaled() const { return m_autoScale; }
  double scaleMinimum() const { return m_min; }
  double scaleMaximum() const { return m_max; }
  std::int64_t gapMs() const { return static_cast<std::int64_t>(m_gapSeconds * 1000); }
  // A read of recorded values is under way.
  bool readingHistory() const { return m_reader.busy() || m_readPending; }
  // What the last read said when it failed; empty otherwise.
  const QString& historyError() const { return m_historyError; }

  // The twin that keeps the points: the operator twin when there is one.
  TrendComponent& keeper();
  // The window changed (zoom, pan): reads what it shows before the recorded values read so far.
  void windowChanged();
  void followLive();

  // From the design twin: the run starts with these sources, or a value arrived.
  void beginRun(const std::array<PenSource, kPens>& sources);
  void endRun();
  void setSources(const std::array<PenSource, kPens>& sources);
  void addLive(int pen, std::int64_t timeMs, double value);

 protected:
  void OnRunStateMessage(platform::WPARAM running) override;
  void OnLinkRemovedMessage(platform::HWND partner, std::int32_t ownContact) override;
  std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownContact,
                              std::int32_t partnerWindow, std::int32_t partnerContact) override;
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  void DoPropExchange(component_base::PropertyExchange& px) override;
  // A trend shows values as they arrive: the last value a source kept from before the run is
  // not asked for, or it would be drawn at the run's start time.
  void PostRunFromScada(std::int32_t) override {}

 private:
  struct Pen {
    PenSource source;
    PointSeries points;
  };
  void settingsChanged();
  std::array<PenSource, kPens> linkedSources();
  void readBefore(std::int64_t fromMs, std::int64_t toMs);
  void repaint();

  double m_spanSeconds = 600, m_min = 0, m_max = 100, m_gapSeconds = 10;
  bool m_autoScale = true;
  int m_livePoints = 200'000;
  component_base::FieldProperties m_fields{*this, [this] { settingsChanged(); }};

  std::array<Pen, kPens> m_pens;
  TimeWindow m_window;
  QString m_historyUrl, m_projectFile;
  std::int64_t m_loadedFromMs = 0;    // recorded values are read from here on
  std::int64_t m_historyFloorMs = 0;  // nothing is asked for before this
  bool m_readPending = false;
  QString m_historyError;
  QTimer m_follow;  // moves the window along while it follows the live values
  QPointer<TrendFace> m_face;
  AsyncHistoryRead m_reader;  // last: its thread ends before the rest goes
};

}  // namespace trend
