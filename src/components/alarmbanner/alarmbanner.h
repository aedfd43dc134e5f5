#pragma once
// QOV.AlarmBanner.1: the latest alarms of the project, on the operator's page. It asks the host a
// few times a second (event 110, automation/alarmlines.h) while it is shown; the host answers with
// lines only when its alarm table changed. Only an operator twin: it has no contacts.

#include <QPointer>
#include <QTimer>
#include <cstdint>

#include "bannerface.h"
#include "component_base/qovbasicole.h"

namespace alarmbanner {

inline constexpr int kPollMs = 250;

component_base::ComponentModuleState& moduleState();

class AlarmBanner : public component_base::CQovBasicOle {
 public:
  AlarmBanner(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  int onCreate() override;
  // Asks the host for the lines now.
  void poll();
  BannerFace* face() const { return m_face; }
  // The shown lines as text, one a line (the method "ShownLines").
  QString shownText() const;

 protected:
  void DoPropExchange(component_base::PropertyExchange& px) override;
  void showEvent(QShowEvent* event) override;

 private:
  static const automation::ClassMembers& members();

  QPointer<BannerFace> m_face;
  QTimer m_poll;
  std::int64_t m_version = -1;  // of the host's table, as last shown; -1 asks for lines
  int m_asked = 0;              // the number of lines last asked for
};

}  // namespace alarmbanner
