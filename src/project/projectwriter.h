#pragma once
// Writing the project to a file: SaveProject builds the document from the model and writes it in
// the physical form of project files, replacing the target only once the new file is complete.

#include <QString>

#include "project/xmlelement.h"

namespace project {

class CCommon;
class ProjectHost;

// ".sdi" becomes ".sdx" (unless the name has ".sdx"), and ".sdx" is appended unless the name has
// ".scfg" or ".sdx".
QString normalisedProjectFileName(const QString& path);

// Fills one Component element for the record. Returns false when the component refused one of its
// standard properties (reported in a message box); the element then keeps what was added.
bool WriteComponentElement(CCommon& common, XmlElement& element, int recordIndex,
                           const QString& guidText);

// The whole project as a document (what SaveProject writes).
XmlElement buildProjectDocument(ProjectHost& host);

// Saves to the normalised path. Returns whether the file was written; failures go to the journal.
bool SaveProject(ProjectHost& host, const QString& path);

}  // namespace project
