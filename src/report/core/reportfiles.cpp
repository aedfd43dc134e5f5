#include "report/core/reportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/regularfile.h"

namespace report {

namespace {

// Line ends in place, in one pass each way: Qt's replace would move the rest of a long report at
// every line.
void removeCrBeforeLf(QByteArray& bytes) {
  char* data = bytes.data();
  const qsizetype size = bytes.size();
  qsizetype kept = 0, from = 0;
  while (from < size) {
    const auto* cr = static_cast<const char*>(std::memchr(data + from, '\r', size - from));
    const qsizetype at = cr ? cr - data : size;
    const bool lineEnd = at + 1 < size && data[at + 1] == '\n';
    const qsizetype run = lineEnd ? at - from : std::min(at + 1, size) - from;
    std::memmove(data + kept, data + from, run);
    kept += run;
    from += run + (lineEnd ? 1 : 0);
  }
  bytes.truncate(kept);
}

// Every LF without a CR before it gets one, growing the bytes from their end.
void addCrBeforeLf(QByteArray& bytes) {
  qsizetype bare = 0;
  for (qsizetype i = 0; (i = bytes.indexOf('\n', i)) >= 0; ++i)
    if (i == 0 || bytes[i - 1] != '\r') ++bare;
  if (bare == 0) return;
  qsizetype from = bytes.size();
  bytes.resize(from + bare);
  char* data = bytes.data();
  for (qsizetype to = bytes.size(); from > 0;) {
    const char c = data[--from];
    data[--to] = c;
    if (c == '\n' && (from == 0 || data[from - 1] != '\r')) data[--to] = '\r';
  }
}

}  // namespace

std::optional<QString> readReportText(const QString& path, QString* reason) {
  QByteArray bytes;
  if (!platform::readRegularFile(path, kMaxTemplateBytes, bytes, reason)) return std::nullopt;
  return decodeReportText(std::move(bytes));
}

QString decodeReportText(QByteArray bytes) {
  // The decoder takes a byte order mark (UTF-8 or UTF-16) over the UTF-8 default.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  if (const auto bom = QStringConverter::encodingForData(bytes))
    decode = QStringDecoder(*bom, QStringDecoder::Flag::Stateless);
  // CR and LF are single bytes in UTF-8; other encodings lose their CRs after decoding.
  if (decode.name() == QLatin1String("UTF-8")) {
    removeCrBeforeLf(bytes);
    return decode(bytes);
  }
  QByteArray utf8 = QString(decode(bytes)).toUtf8();
  removeCrBeforeLf(utf8);
  return QString::fromUtf8(utf8);
}

bool writeReportText(const QString& path, const QString& text) {
  const QFileInfo info(path);
  if (!info.exists() && !QDir().mkpath(info.absolutePath())) return false;
  QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
  addCrBeforeLf(bytes);
  return platform::writeFileAtomically(path, bytes, nullptr, platform::LinkAtTarget::Refuse);
}

}  // namespace report
