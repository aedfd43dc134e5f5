#pragma once
// The data server: channels from config/channels.ini (may be absent), an instance number, the
// close-request poll, events 1 when the channel file changes and event 5 when a close request
// appears (member 28 tells whether it will come).
//
// Threads: member 27 (the close-request poll) may be called from any thread while the control
// exists; it reads one atomic flag that a watcher of the config folder keeps on the user-interface
// thread. Every other member is for the user-interface thread only.

#include <QFileSystemWatcher>
#include <atomic>
#include <vector>

#include "automation/widgets/controlbase.h"

namespace services {

struct DataServerChannel {
  int id = 0;
  QString name;
  float value = 0;
  QString secondText;
  float secondValue = 0;
  int channelInt = 0;
  int deviceA = 0;
  int deviceB = 0;
};

class DataServerControl : public automation::ControlBase {
 public:
  DataServerControl(const platform::Guid& clsid, const automation::ControlCreateParams& params);

  // Reads the channel file; sections "Channel<N>" in the order of N.
  static std::vector<DataServerChannel> readChannels(const QString& file);

 private:
  void reload();
  static bool closeRequestFileExists();
  bool closeRequested() const;
  const DataServerChannel* channel(int index) const;
  void addChannelMember(int dispid, const QString& name, automation::VARTYPE type,
                        std::function<automation::Variant(const DataServerChannel&)> read);

  std::vector<DataServerChannel> m_channels;
  QFileSystemWatcher m_watcher;
  bool m_watchingConfig = false;
  std::atomic<bool> m_closeRequested{false};  // config/srv-close-request exists
};

}  // namespace services
