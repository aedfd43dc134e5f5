#pragma once
// Reads a Word document with a reader that is not ours: python3-docx for .docx; a .doc is first
// turned into .docx by LibreOffice. Answers the texts it saw.

#include <QString>
#include <QStringList>
#include <optional>

namespace office::testing {

struct WordTexts {
  QStringList header;  // the paragraphs of the sections' headers
  QStringList body;    // the body's paragraphs (tables not included)
  QStringList cells;   // the tables' cells, row by row
};

// The texts, or nullopt after a test failure that says why the document could not be read.
std::optional<WordTexts> readWordDocument(const QString& path);

// Why Word documents cannot be made here, or "" when soffice is installed.
QString whyNoLibreOffice();

}  // namespace office::testing
