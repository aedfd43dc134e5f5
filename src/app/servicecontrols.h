#pragma once
// Wrappers of the measurement system's service controls hosted by the main frame: each creates
// its control as a hidden child and offers the calls the host makes.

#include <QString>

#include "automation/controlsite.h"

namespace app {

class ServiceControl {
 public:
  // Creates the control from the class id under `parent` with the child id; false on failure.
  bool create(const char* clsid, platform::HWND parent, int childId,
              automation::IEventSink* sink = nullptr);
  bool hasWindow() const { return m_site.isLive(); }
  // After a failed create: what is missing, for the journal ("класс … не зарегистрирован …").
  const QString& failureReason() const { return m_failureReason; }
  automation::IDispatch* dispatch() const { return m_site.dispatch(); }
  platform::HWND window() const { return m_site.window(); }
  void destroy() { m_site.destroy(); }

 private:
  automation::ControlSite m_site;
  QString m_failureReason;
};

// The journal: an entry is written only while the control's window exists.
class CDWindowslog : public ServiceControl {
 public:
  void writeMessage(int level, std::uint32_t code, const QString& text);
};

class CDQovPath : public ServiceControl {
 public:
  QString getPath(const QString& key);
  QString proposeFileName(const QString& folder, const QString& fileName);
};

// Every call is made only while the data server's window exists; otherwise -101.
class CDSRV : public ServiceControl {
 public:
  std::int32_t callInt(int dispid, std::initializer_list<automation::Variant> args = {});
};

class CDUnit : public ServiceControl {
 public:
  std::int32_t call(int dispid, std::initializer_list<automation::Variant> args = {});
};

using CDUnitCln = CDUnit;

}  // namespace app
