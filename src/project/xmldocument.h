#pragma once
// Reading a file of the project format into a document: the loader, GUID renewal, paste and the
// standalone start all read their files this one way.

#include <QString>
#include <pugixml.hpp>

namespace project {

// Line breaks and tabs inside values (component scripts) are kept as written, not turned into
// blanks as plain attribute normalisation would.
inline constexpr unsigned kProjectParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

// Projects nest a few levels (project, page, component, its own elements); the elements a
// loader keeps are copied and written back level by level, so a deeper document is refused.
inline constexpr int kMaxElementDepth = 1000;

// Reads the whole file (within the project file limit) and parses it. False when it cannot be
// read, is not well-formed, has no root element or nests deeper than kMaxElementDepth; `reason`
// then says why (for the journal).
bool loadXmlDocument(const QString& path, pugi::xml_document& doc, QString& reason);

}  // namespace project
