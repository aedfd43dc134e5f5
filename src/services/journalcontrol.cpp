#include "services/journalcontrol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "platform/runmode.h"
#include "platform/stendorhome.h"

namespace services {

using namespace automation;

JournalControl::JournalControl(const platform::Guid& clsid, const ControlCreateParams& params)
    : ControlBase(clsid, params) {
  addMethod(1, QStringLiteral("WriteMessage"), {VT_I4, VT_I4, VT_BSTR}, VT_EMPTY,
            [this](std::span<Variant> a, Variant&) {
              write(a[0].toInt(), static_cast<unsigned>(a[1].toInt()), a[2].toText());
              return S_OK;
            });
}

void JournalControl::write(int level, unsigned code, const QString& text) {
  const QString line = QStringLiteral("%1\t%2\t0x%3\t%4")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                           .arg(level)
                           .arg(code, 8, 16, QChar(u'0'))
                           .arg(text);
  const QString folder = platform::configFolder();
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("journal.log"));
  if (file.open(QIODevice::Append | QIODevice::Text)) file.write((line + u'\n').toUtf8());
  if (platform::isHeadless()) {
    const QByteArray echo = QStringLiteral("journal: level %1, code 0x%2: %3\n")
                                .arg(level)
                                .arg(code, 8, 16, QChar(u'0'))
                                .arg(text)
                                .toUtf8();
    std::fwrite(echo.constData(), 1, static_cast<size_t>(echo.size()), stderr);
  }
}

}  // namespace services
