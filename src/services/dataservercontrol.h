#pragma once
// The data server: channels from config/channels.ini (may be absent), an instance number, the
// close-request poll, and events 1 when the channel file changes.

#include <QFileSystemWatcher>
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
  const DataServerChannel* channel(int index) const;
  void addChannelMember(int dispid, const QString& name, automation::VARTYPE type,
                        std::function<automation::Variant(const DataServerChannel&)> read);

  std::vector<DataServerChannel> m_channels;
  QFileSystemWatcher m_watcher;
};

}  // namespace services
