#pragma once
// Reading a file of the project format into a document: the loader, GUID renewal, paste and the
// standalone start all read their files this one way.

#include <QString>
#include <pugixml.hpp>

namespace project {

// Line breaks and tabs inside values (component scripts) are kept as written, not turned into
// blanks as plain attribute normalisation would.
inline constexpr unsigned kProjectParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

// Reads the whole file (within the project file limit) and parses it. False when it cannot be
// read, is not well-formed or has no root element; `reason` then says why (for the journal).
bool loadXmlDocument(const QString& path, pugi::xml_document& doc, QString& reason);

}  // namespace project
