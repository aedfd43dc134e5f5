/*
 * Hosts service controls as hidden children and forwards the host's calls to them by dispatch id.
 * ServiceControl::create() has to succeed first; the wrappers check hasWindow() before each call
 * and otherwise return a fallback value or do nothing. When creation fails, the reason is worked
 * out afterwards from the class registration and the module file.
 */
#include "app/servicecontrols.h"

#include <QDir>
#include <QFileInfo>

#include "app/setup.h"
#include "automation/classregistry.h"
#include "automation/dispatchcall.h"

namespace app {

using namespace automation;

namespace {

// Why the class could not be created: its registration, its module file, or the module itself.
QString missingPartOf(const QString& clsid) {
  // The checks run from the registration to the file to the module, and the first that fails gives
  // the text. An id that cannot be parsed has no module either, so it is reported as not
  // registered.
  const auto id = platform::Guid::parse(clsid);
  const std::optional<QString> module = id ? classes::moduleFileOfClass(*id) : std::nullopt;
  if (!module)
    return QStringLiteral("класс %1 не зарегистрирован: в папке модулей %2 нет его модуля")
        .arg(clsid, QDir::cleanPath(bundledModuleFolder()));
  if (!QFileInfo::exists(*module))
    return QStringLiteral("модуль %1 класса %2 не найден").arg(*module, clsid);
  return QStringLiteral("модуль %1 не создаёт класс %2").arg(*module, clsid);
}

}  // namespace

// The old reason is cleared first, so after a success failureReason() is empty even if an earlier
// attempt failed.
bool ServiceControl::create(const char* clsid, platform::HWND parent, int childId,
                            IEventSink* sink) {
  m_failureReason.clear();
  const auto id = platform::Guid::parse(QString::fromLatin1(clsid));
  ControlCreateParams params;
  params.parent = parent;
  params.controlId = childId;
  params.visible = false;
  params.sink = sink;
  // A successful status is not enough: the site must also be live, or the attempt counts as
  // failed.
  if (id && succeeded(m_site.create(*id, params)) && m_site.isLive()) return true;
  m_failureReason = missingPartOf(QString::fromLatin1(clsid));
  return false;
}

void CDWindowslog::writeMessage(int level, std::uint32_t code, const QString& text) {
  if (!hasWindow()) return;
  // The code travels as a signed 32-bit value with the same bits: 0x80000001 is passed as
  // -2147483647.
  invokeMethod(
      dispatch(), 1,
      {Variant::i4(level), Variant::i4(static_cast<std::int32_t>(code)), Variant::text(text)});
}

// The argument refers to the local k, which must therefore live until the call returns. An empty
// result may mean no window, a failed call or an empty answer.
QString CDQovPath::getPath(const QString& key) {
  Variant k = Variant::text(key);
  Variant result;
  std::vector<Variant> args{Variant::byRef(k)};
  if (!hasWindow() || failed(invokeMethod(dispatch(), 6, args, &result))) return {};
  return result.toText();
}

QString CDQovPath::proposeFileName(const QString& folder, const QString& fileName) {
  Variant f = Variant::text(folder), n = Variant::text(fileName), e = Variant::text({});
  Variant result;
  std::vector<Variant> args{Variant::byRef(f), Variant::byRef(n), Variant::byRef(e)};
  if (!hasWindow() || failed(invokeMethod(dispatch(), 5, args, &result))) return {};
  return result.toText();
}

// A missing window and a failed call both give -101, so the caller cannot tell them apart.
std::int32_t CDSRV::callInt(int dispid, std::initializer_list<Variant> args) {
  if (!hasWindow()) return -101;
  Variant result;
  if (failed(invokeMethod(dispatch(), dispid, args, &result))) return -101;
  return result.toInt();
}

// Without a window the answer is 0, which looks the same as a unit that really returned 0.
std::int32_t CDUnit::call(int dispid, std::initializer_list<Variant> args) {
  if (!hasWindow()) return 0;
  Variant result;
  invokeMethod(dispatch(), dispid, args, &result);
  return result.toInt();
}

}  // namespace app
