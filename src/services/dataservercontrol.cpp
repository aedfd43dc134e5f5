/*
 * Publishes channels read from an ini file as numbered members and reports changes through events.
 * The constructor registers the members, starts the folder watch and loads the first state. After
 * that each watcher signal runs reload, which replaces the close-request flag and the channel
 * list, and then fires the events. Channel members look up the current list on every call, so new
 * values show without registering anything again.
 */
#include "services/dataservercontrol.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>

#include "platform/stendorhome.h"

namespace services {

using namespace automation;

namespace {
QString channelFile() {
  return platform::configFolder() + QStringLiteral("channels.ini");
}
}  // namespace

DataServerControl::DataServerControl(const platform::Guid& clsid, const ControlCreateParams& params)
    : ControlBase(clsid, params) {
  // Makes a handler with a fixed answer; value is captured by copy because the handler is used
  // after this constructor has returned.
  auto constant = [](int value) {
    return [value](std::span<Variant>, Variant& r) { return r = Variant::i4(value), S_OK; };
  };
  addMethod(2, QStringLiteral("Init"), {}, VT_I4, constant(0));
  addMethod(3, QStringLiteral("Close"), {}, VT_I4, constant(0));
  addMethod(55, QStringLiteral("GetInstance"), {}, VT_I4, constant(1));
  // −1 asks the program to close: the stand-in does so while config/srv-close-request exists.
  // Polled from the host's server-watch thread, so it only reads the flag the folder watcher keeps.
  addMethod(27, QStringLiteral("GetState"), {VT_I4}, VT_I4, [this](std::span<Variant>, Variant& r) {
    r = Variant::i4(closeRequested() ? -1 : 0);
    return S_OK;
  });
  // 1 while the stand-in fires event 5 when a close request appears, so the host can wait for
  // the event instead of polling member 27 (which it still may); 0 without a folder watcher.
  addMethod(28, QStringLiteral("NotifiesCloseRequest"), {}, VT_I4,
            [this](std::span<Variant>, Variant& r) {
              r = Variant::i4(m_watchingConfig ? 1 : 0);
              return S_OK;
            });
  addMethod(7, QStringLiteral("GetChannelCount"), {}, VT_I4,
            [this](std::span<Variant>, Variant& r) {
              r = Variant::i4(static_cast<int>(m_channels.size()));
              return S_OK;
            });
  addMethod(63, QStringLiteral("GetChannelId"), {VT_I4, VT_BYREF | VT_I4}, VT_I4,
            [this](std::span<Variant> a, Variant& r) {
              // The id goes out twice, through the by-reference argument and as the result; an
              // index outside the list gives -101 in both.
              const DataServerChannel* c = channel(a[0].toInt());
              const int id = c ? c->id : -101;
              a[1].target() = Variant::i4(id);
              r = Variant::i4(id);
              return S_OK;
            });
  addChannelMember(9, QStringLiteral("GetChannelName"), VT_BSTR,
                   [](const DataServerChannel& c) { return Variant::text(c.name); });
  addChannelMember(4, QStringLiteral("GetValue"), VT_R4,
                   [](const DataServerChannel& c) { return Variant::r4(c.value); });
  addChannelMember(10, QStringLiteral("GetSecondText"), VT_BSTR,
                   [](const DataServerChannel& c) { return Variant::text(c.secondText); });
  addChannelMember(13, QStringLiteral("GetSecondValue"), VT_R4,
                   [](const DataServerChannel& c) { return Variant::r4(c.secondValue); });
  addChannelMember(95, QStringLiteral("GetChannelInt"), VT_I4,
                   [](const DataServerChannel& c) { return Variant::i4(c.channelInt); });
  addChannelMember(24, QStringLiteral("GetDeviceA"), VT_I4,
                   [](const DataServerChannel& c) { return Variant::i4(c.deviceA); });
  addChannelMember(25, QStringLiteral("GetDeviceB"), VT_I4,
                   [](const DataServerChannel& c) { return Variant::i4(c.deviceB); });

  // Watch first, then read: a request made in between is not missed.
  QDir().mkpath(platform::configFolder());
  m_watchingConfig = m_watcher.addPath(platform::configFolder());
  reload();
  // The old state is taken before reload overwrites the flag, so event 5 fires only when a request
  // newly appears. While the request file stays, later changes fire event 1 alone.
  auto changed = [this] {
    const bool requestedBefore = closeRequested();
    reload();
    fireEvent(1, std::vector<Variant>{});
    if (!requestedBefore && closeRequested()) fireEvent(5, std::vector<Variant>{});
  };
  // The folder signal reports files being created or removed, the file signal edits to the channel
  // file itself.
  QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
  QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
}

bool DataServerControl::closeRequestFileExists() {
  return QFile::exists(platform::configFolder() + QStringLiteral("srv-close-request"));
}

// Relaxed order is enough for the flag, as no other data is read on the strength of it.
bool DataServerControl::closeRequested() const {
  // Without a watcher (the system's watch limit reached) the file is looked at on every call.
  return m_watchingConfig ? m_closeRequested.load(std::memory_order_relaxed)
                          : closeRequestFileExists();
}

// The type given here also picks the answer for a bad index: with three channels, index 3 gives an
// empty text, -101.0 or -101. A reader must therefore return that same type.
void DataServerControl::addChannelMember(int dispid, const QString& name, VARTYPE type,
                                         std::function<Variant(const DataServerChannel&)> read) {
  addMethod(dispid, name, {VT_I4}, type, [this, type, read](std::span<Variant> a, Variant& r) {
    if (const DataServerChannel* c = channel(a[0].toInt())) {
      r = read(*c);
    } else {
      // Past the channel list the server answers as if it were not there.
      r = type == VT_BSTR ? Variant::text({})
          : type == VT_R4 ? Variant::r4(-101.f)
                          : Variant::i4(-101);
    }
    return S_OK;
  });
}

void DataServerControl::reload() {
  m_closeRequested.store(closeRequestFileExists(), std::memory_order_relaxed);
  m_channels = readChannels(channelFile());
  // The watcher drops a file that is deleted or replaced, so its path is added again once the file
  // exists; the contains test avoids adding it twice.
  if (QFile::exists(channelFile()) && !m_watcher.files().contains(channelFile()))
    m_watcher.addPath(channelFile());
}

// index is the 0-based position in the sorted list, not the number in the section name. The
// pointer lasts only until the next reload replaces the list.
const DataServerChannel* DataServerControl::channel(int index) const {
  if (index < 0 || index >= static_cast<int>(m_channels.size())) return nullptr;
  return &m_channels[static_cast<size_t>(index)];
}

// Only groups named "Channel" plus a whole number count; missing keys leave 0 or an empty text.
std::vector<DataServerChannel> DataServerControl::readChannels(const QString& file) {
  std::vector<std::pair<int, DataServerChannel>> numbered;
  if (!QFile::exists(file)) return {};
  QSettings ini(file, QSettings::IniFormat);
  for (const QString& group : ini.childGroups()) {
    if (!group.startsWith(QStringLiteral("Channel"))) continue;
    bool ok = false;
    const int n = group.mid(7).toInt(&ok);
    if (!ok) continue;
    ini.beginGroup(group);
    DataServerChannel c;
    c.id = ini.value(QStringLiteral("id")).toInt();
    c.name = ini.value(QStringLiteral("name")).toString();
    c.value = ini.value(QStringLiteral("value")).toFloat();
    c.secondText = ini.value(QStringLiteral("text2")).toString();
    c.secondValue = ini.value(QStringLiteral("value2")).toFloat();
    c.channelInt = ini.value(QStringLiteral("int")).toInt();
    c.deviceA = ini.value(QStringLiteral("deviceA")).toInt();
    c.deviceB = ini.value(QStringLiteral("deviceB")).toInt();
    ini.endGroup();
    numbered.emplace_back(n, c);
  }
  // Sorting by number puts Channel2 before Channel10, which text order would reverse. Gaps close
  // up: Channel1 and Channel5 alone become positions 0 and 1.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DataServerChannel> out;
  for (auto& [n, c] : numbered) out.push_back(c);
  return out;
}

}  // namespace services
