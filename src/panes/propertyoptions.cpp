/*
 * Gathers the choices that drop-down editors offer, from a help string, the data server, the
 * device folder or the page table. The functions keep no state, so a list is only as fresh as the
 * call that built it. Both port lists end with the same probe of the serial devices, which opens
 * and closes each candidate.
 */
#include "panes/propertyoptions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>

#include "platform/messagetarget.h"
#include "project/pagerecord.h"
#include "runtime/hostservices.h"

namespace panes {

using automation::Variant;

namespace {

// Bounds on what a data server or the device folder may hand us.
constexpr int kMaxChannels = 100000;
constexpr int kMaxPorts = 256;

bool portOpens(const QString& path) {
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
  // becoming this process's controlling terminal.
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Held by another program: not offered. A device that is not a terminal is no serial port.
  termios t;
  // LOCK_NB makes a held lock fail at once instead of waiting. The close below also drops a lock
  // taken here.
  const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::tcgetattr(fd, &t) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool parseHelpOptions(const QString& help, QString& label, QStringList& options) {
  const qsizetype colon = help.indexOf(u':');
  if (colon < 0 || help.indexOf(u';', colon) < 0) return false;
  label = help.left(colon);
  options.clear();
  QString rest = help.mid(colon + 1);
  // "Mode: A; B;x" gives the label "Mode" and the options "A" and "B": one leading space is
  // dropped per option, and "x" has no semicolon after it.
  while (rest.contains(u';')) {
    if (rest.startsWith(u' ')) rest.remove(0, 1);
    const qsizetype end = rest.indexOf(u';');
    options << rest.left(end);
    rest.remove(0, end + 1);
  }
  return true;
}

QStringList openableSerialPorts() {
  QStringList ports;
  const QDir dev(QStringLiteral("/dev"));
  const QStringList names =
      dev.entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                    QDir::System | QDir::Files, QDir::Name);
  for (const QString& name : names) {
    if (ports.size() >= kMaxPorts) break;
    const QString path = dev.filePath(name);
    if (portOpens(path)) ports << path;
  }
  return ports;
}

QStringList inputPortOptions() {
  QStringList options;
  const int count = std::min(runtime::dataServerInt(7), kMaxChannels);
  std::int32_t previousType = 0, previousSerial = 0;
  for (int ch = 0; ch < count; ++ch) {
    const std::int32_t type = runtime::dataServerInt(24, {Variant::i4(ch)});
    const std::int32_t serial = runtime::dataServerInt(25, {Variant::i4(ch)});
    // Only the channel just before is compared, so serials 5, 5, 7 of type 16 give two options.
    const bool sameDevice = ch > 0 && type == previousType && serial == previousSerial;
    // Stored before the skip below, so that channels of other types count as neighbours too.
    previousType = type, previousSerial = serial;
    if (sameDevice || (type != 16 && type != 19)) continue;
    options << runtime::dataServerText(83, {Variant::i4(ch)});
  }
  return options + openableSerialPorts();
}

QStringList outputPortOptions() {
  return QStringList{QStringLiteral("Нет")} + openableSerialPorts();
}

QStringList freqRangeOptions(const QString& progId) {
  double f = runtime::dataServerReal(4, {Variant::i4(0)});
  if (progId == u"QOV.Corr.1" || progId == u"QOV.SpectrMultiUz.1" || progId == u"QOV.VSpectr.1")
    f /= 2;
  QStringList options;
  // With f at 50000 the list runs "50000.000", "5000.000", "500.000", "50.000", "5.000".
  for (double divisor : {1.0, 10.0, 100.0, 1000.0, 10000.0})
    options << QString::asprintf("%.3f", f / divisor);
  return options;
}

QStringList pageNameOptions(const std::vector<project::PageRecord>& pages) {
  QStringList names;
  for (const project::PageRecord& page : pages)
    if (page.frameWindow != 0 && platform::isWindow(page.frameWindow)) names << page.name;
  return names;
}

}  // namespace panes
