#include "runtime/valuetrace.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>

#include "project/common.h"

namespace runtime {
namespace {

std::FILE*& traceFile() {
  static std::FILE* file = nullptr;
  return file;
}

// Closes the trace at the program's end, so the buffered tail is written.
struct TraceCloser {
  ~TraceCloser() { closeValueTrace(); }
};

QString oneLine(QString text) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return text;
}

QString valueText(automation::DISPID kind, const automation::Variant& value) {
  switch (kind) {
    case 161:
      return QStringLiteral("f\t%1").arg(value.toDouble(), 0, 'g', 9);
    case 162:
      return QStringLiteral("i\t%1").arg(value.toInt());
    case 163:
      return QStringLiteral("t\t") + oneLine(value.toText());
    default:
      return QStringLiteral("a\t%1").arg(value.toInt());
  }
}

}  // namespace

bool openValueTrace(const QString& path) {
  static TraceCloser closer;
  closeValueTrace();
  traceFile() = std::fopen(QFile::encodeName(path).constData(), "w");
  if (!traceFile()) return false;
  // Whole blocks: a line per value at the measurement rates must not cost a write each.
  std::setvbuf(traceFile(), nullptr, _IOFBF, 1 << 16);
  return true;
}

void closeValueTrace() {
  if (traceFile()) std::fclose(traceFile());
  traceFile() = nullptr;
}

void traceContactValue(const project::CCommon& common, int record, automation::DISPID kind,
                       int contact, const automation::Variant& value) {
  if (!traceFile()) return;
  const QString caption = common.isValidIndex(record) ? common.record(record).caption : QString();
  // Joined, not arg()-chained: a caption may itself hold "%1".
  const QString tab = QStringLiteral("\t");
  const QByteArray line =
      (QString::number(QDateTime::currentMSecsSinceEpoch()) + tab + QString::number(record) + tab +
       oneLine(caption) + tab + QString::number(contact) + tab + valueText(kind, value) + u'\n')
          .toUtf8();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), traceFile());
}

}  // namespace runtime
