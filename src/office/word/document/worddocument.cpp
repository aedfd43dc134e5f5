/*
 * Keeps the path and format of an open Word document and reads its text only when asked. open()
 * recognises the file and forgets earlier content; content() loads the text once, by way of RTF if
 * need be, and then hands out the same object. saveAs() chooses its route by whether the text was
 * loaded and whether the format changes, and on success the document stands for the new file.
 */
#include "office/word/document/worddocument.h"

#include <QFile>
#include <QTemporaryDir>

#include "platform/atomicfile.h"

namespace office {

namespace {

// The result serves both as file extension and as the filter name given to convertDocument.
QString extensionOf(WordFormat format) {
  switch (format) {
    case WordFormat::Doc:
      return QStringLiteral("doc");
    case WordFormat::Docx:
      return QStringLiteral("docx");
    case WordFormat::Rtf:
      break;
  }
  return QStringLiteral("rtf");
}

// By the file's first bytes, as Word does: a name can lie, the content cannot.
std::optional<WordFormat> sniff(const QByteArray& head) {
  if (head.startsWith("{\\rtf")) return WordFormat::Rtf;
  if (head.startsWith("PK\x03\x04")) return WordFormat::Docx;
  if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return WordFormat::Doc;
  return std::nullopt;
}

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::optional<WordFormat> wordFormatOf(int number) {
  // A number that matches no enumerator gives nullopt rather than a format cast from it.
  for (WordFormat f : {WordFormat::Doc, WordFormat::Rtf, WordFormat::Docx})
    if (static_cast<int>(f) == number) return f;
  return std::nullopt;
}

bool WordDocument::open(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(error, file.errorString());
  // Eight bytes cover the longest signature compared; a shorter file simply matches fewer of them.
  const std::optional<WordFormat> format = sniff(file.read(8));
  if (!format) return fail(error, QStringLiteral("%1 is no Word document").arg(path));
  // Nothing is changed before this point, so a failed open keeps the previous document.
  path_ = path;
  format_ = *format;
  // This ends the life of the object content() returned earlier, so pointers to it must not be
  // kept across an open.
  content_.reset();
  modified_ = false;
  return true;
}

RichText* WordDocument::content(QString* error) {
  if (content_) return &*content_;
  if (path_.isEmpty()) {
    fail(error, QStringLiteral("no document is open"));
    return nullptr;
  }
  QString rtfPath = path_;
  // Declared outside the branch because the directory is removed with it, and the converted file
  // must last until it is loaded.
  QTemporaryDir work;
  if (format_ != WordFormat::Rtf) {
    rtfPath = work.filePath(QStringLiteral("content.rtf"));
    if (!work.isValid() ||
        !convertDocument(conversion_, path_, QStringLiteral("rtf"), rtfPath, error))
      return nullptr;
  }
  // Loading into a local leaves content_ empty on failure, so the next call tries again.
  RichText text;
  if (!text.load(rtfPath, error)) return nullptr;
  content_ = std::move(text);
  return &*content_;
}

bool WordDocument::saveAs(const QString& path, WordFormat format, QString* error) {
  if (path_.isEmpty()) return fail(error, QStringLiteral("no document is open"));
  if (path.isEmpty()) return fail(error, QStringLiteral("no file name"));
  bool ok = false;
  if (!content_ && format == format_) {
    // Unread and in its own format: the file as it is.
    QFile source(path_);
    platform::FileWriteFailure failure;
    ok = source.open(QIODevice::ReadOnly) &&
         platform::writeFileAtomically(path, source.readAll(), &failure);
    // If the source did not open, no write was tried and the reason is still empty, so the file's
    // own error is reported.
    if (!ok) fail(error, failure.reason.isEmpty() ? source.errorString() : failure.reason);
  } else if (!content_) {
    ok = convertDocument(conversion_, path_, extensionOf(format), path, error);
  } else if (format == WordFormat::Rtf) {
    ok = content_->save(path, error);
  } else {
    // Loaded text exists only as RTF in memory, so it goes through a temporary file that the
    // converter can read.
    QTemporaryDir work;
    const QString rtfPath = work.filePath(QStringLiteral("content.rtf"));
    ok = work.isValid() && content_->save(rtfPath, error) &&
         convertDocument(conversion_, rtfPath, extensionOf(format), path, error);
  }
  // A failed save leaves path, format and the modified flag as they were.
  if (!ok) return false;
  path_ = path;
  format_ = format;
  modified_ = false;
  return true;
}

}  // namespace office
