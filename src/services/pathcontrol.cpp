/*
 * Answers two path questions for the host: which folder belongs to a key, and which full file name
 * to propose for saving.
 */
#include "services/pathcontrol.h"

#include <QFileInfo>

#include "platform/stendorhome.h"

namespace services {

using namespace automation;

PathControl::PathControl(const platform::Guid& clsid, const ControlCreateParams& params)
    : ControlBase(clsid, params) {
  addMethod(5, QStringLiteral("GetSaveFileName"),
            {VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR}, VT_BSTR,
            [](std::span<Variant> a, Variant& result) {
              result = Variant::text(proposeFileName(a[0].value().toText(), a[1].value().toText()));
              return S_OK;
            });
  addMethod(6, QStringLiteral("GetPath"), {VT_BYREF | VT_BSTR}, VT_BSTR,
            [](std::span<Variant> a, Variant& result) {
              result = Variant::text(folderFor(a[0].value().toText()));
              return S_OK;
            });
}

// Keys must match exactly, including case; an unknown key gives an empty text.
QString PathControl::folderFor(const QString& key) {
  if (key == u"InstallLocation") return platform::stendorHome();
  if (key == u"DirConfig") return platform::configFolder();
  return {};
}

// The project folder under the project base when none is given, and the ".sdx" extension when
// the name has none.
QString PathControl::proposeFileName(const QString& folder, const QString& fileName) {
  QString dir = folder.isEmpty() ? platform::projectBaseFolder() : folder;
  if (!dir.endsWith(u'/')) dir += u'/';
  // Only the last part of a given name is kept, so folder /p with name a/plan gives /p/plan.sdx.
  QString name =
      fileName.isEmpty() ? QStringLiteral("Project.sdx") : QFileInfo(fileName).fileName();
  // Any existing suffix counts, so plan.txt stays as it is. With both arguments empty the result
  // is Project.sdx in the project base folder.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".sdx");
  return dir + name;
}

}  // namespace services
