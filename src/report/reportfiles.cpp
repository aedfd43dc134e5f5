#include "report/reportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/atomicfile.h"

namespace report {

namespace {
// A report file may be large, but not the size of a disk: a template beyond this is not read.
constexpr qint64 kMaxTemplateBytes = qint64{256} << 20;
}  // namespace

std::optional<QString> readReportText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTemplateBytes) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // The decoder takes a byte order mark (UTF-8 or UTF-16) over the UTF-8 default.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  if (const auto bom = QStringConverter::encodingForData(bytes))
    decode = QStringDecoder(*bom, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

bool writeReportText(const QString& path, const QString& text) {
  const QFileInfo info(path);
  if (!info.exists() && !QDir().mkpath(info.absolutePath())) return false;
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\n', QLatin1String("\r\n"));
  return platform::writeFileAtomically(path, QByteArray("\xEF\xBB\xBF") + lines.toUtf8());
}

}  // namespace report
