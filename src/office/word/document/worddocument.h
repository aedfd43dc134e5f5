#pragma once
// One document of the Word stand-in: a file on disk and, once something reads or edits its text,
// its content as rich text. A .doc or .docx is converted to rich text by LibreOffice on first use
// and back when saved, so a script that only opens and shows a document costs no conversion.

#include <QString>
#include <optional>

#include "office/richtext/richtext.h"
#include "office/word/document/libreoffice.h"

namespace office {

// Word's file format numbers as SaveAs takes them.
enum class WordFormat { Doc = 0, Rtf = 6, Docx = 12 };
std::optional<WordFormat> wordFormatOf(int number);

class WordDocument {
 public:
  explicit WordDocument(Conversion conversion) : conversion_(std::move(conversion)) {}

  // False with the reason when the file cannot be read or is no document of the three formats.
  bool open(const QString& path, QString* error);
  const QString& path() const { return path_; }
  WordFormat format() const { return format_; }

  // The content, converted on first use; null (with the reason) when the conversion failed.
  RichText* content(QString* error);
  void markModified() { modified_ = true; }
  bool modified() const { return modified_; }

  // Writes the document to `path` in `format`; it then names that file. The file is replaced
  // only by a complete document.
  bool saveAs(const QString& path, WordFormat format, QString* error);

 private:
  Conversion conversion_;
  QString path_;
  WordFormat format_ = WordFormat::Rtf;
  std::optional<RichText> content_;
  bool modified_ = false;
};

}  // namespace office
