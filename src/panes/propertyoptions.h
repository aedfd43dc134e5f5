#pragma once
// The option lists of the properties pane's drop-down editors: a help string's own list, the
// serial ports, the input devices of the data server, the frequency ranges and the page names.

#include <QString>
#include <QStringList>
#include <vector>

namespace project {
struct PageRecord;
}

namespace panes {

// "Label:First;Second;" gives the label and the options; text after the last ";" is dropped.
// False (and nothing written) unless the text holds both ":" and ";" after it.
bool parseHelpOptions(const QString& help, QString& label, QStringList& options);

// Serial devices under /dev (ttyS*, ttyUSB*, ttyACM*) that open for reading and writing and are
// not held by another program; each is closed at once.
QStringList openableSerialPorts();

// The data server's input devices (types 16 and 19, one per device), then the serial ports.
QStringList inputPortOptions();
// "Нет", then the serial ports.
QStringList outputPortOptions();
// The sampling frequency of channel 0 (halved for the correlation and spectrum components of
// `progId`) and its tenths down to F/10000, each "%.3f".
QStringList freqRangeOptions(const QString& progId);
// The names of the pages whose window exists, in page order.
QStringList pageNameOptions(const std::vector<project::PageRecord>& pages);

}  // namespace panes
