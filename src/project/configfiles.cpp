/*
 * Picks the project file a standalone program opens at start, and does its saving and cleanup at
 * close. The start choice reads the CompileParams of the extracted project and of the
 * configuration file with the same reader and compares them. At close, the flag comes instead from
 * the project state held by the host's session.
 */
#include "project/configfiles.h"

#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>

#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/projectwriter.h"
#include "project/session.h"
#include "project/xmlattributes.h"
#include "project/xmldocument.h"

namespace project {

QString configurationFileName(const QString& configFolder, const QString& programPath,
                              int instance) {
  // Folder, name and number are joined with nothing between them, so the folder must end with its
  // separator: "C:/cfg/", "D:/Apps/Pump.EXE" and 2 give "C:/cfg/pump2.scfg".
  const QString base = QFileInfo(programPath).fileName().toLower().remove(QStringLiteral(".exe"));
  return QString::asprintf("%s%s%d.scfg", configFolder.toUtf8().constData(),
                           base.toUtf8().constData(), instance);
}

ConfigurationParams readConfigurationParams(const QString& projectFile) {
  ConfigurationParams params;
  pugi::xml_document doc;
  QString reason;
  if (!loadXmlDocument(projectFile, doc, reason)) return params;
  params.readable = true;
  // With several CompileParams elements the later one wins, but a missing flag or an empty GUID
  // leaves the earlier value standing.
  for (pugi::xml_node cp : doc.document_element().children("CompileParams")) {
    if (hasAttribute(cp, "SaveConfigOnClose"))
      params.saveConfigOnClose = attributeText(cp, "SaveConfigOnClose") == u"True";
    if (!attributeText(cp, "ProjectGUID").isEmpty())
      params.projectGuid = attributeText(cp, "ProjectGUID");
  }
  return params;
}

QString chooseStandaloneStartFile(const QString& extractedProjectFile,
                                  const QString& configurationFile) {
  QString chosen = extractedProjectFile;
  const ConfigurationParams embedded = readConfigurationParams(extractedProjectFile);
  if (embedded.saveConfigOnClose && QFileInfo(configurationFile).isFile()) {
    const ConfigurationParams saved = readConfigurationParams(configurationFile);
    if (!saved.readable) return {};
    // Two files without a GUID would compare equal, hence the test for empty first.
    if (!saved.projectGuid.isEmpty() && saved.projectGuid == embedded.projectGuid)
      chosen = configurationFile;
  }
  return !chosen.isEmpty() && QFileInfo::exists(chosen) ? chosen : QString();
}

bool SaveConfigurationOnClose(ProjectHost& host, const QString& configurationFile) {
  const ProjectState& state = host.session().state();
  if (!state.standaloneMode || !state.compileParams.saveConfigOnClose) return false;
  return SaveProject(host, configurationFile);
}

bool removeStandaloneTemporaryFile(const QString& standaloneProjectFile) {
  if (standaloneProjectFile.isEmpty() || standaloneProjectFile.contains(QStringLiteral(".scfg")) ||
      !QFileInfo(standaloneProjectFile).isFile())
    return false;
  QFile file(standaloneProjectFile);
  // Windows does not delete a read-only file, so write permission is added before the removal.
  file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
  return file.remove();
}

}  // namespace project
