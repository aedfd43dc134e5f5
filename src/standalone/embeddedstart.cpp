/*
 * Decides whether the program's file carries a project and, if it does, prepares the run from it.
 * The bytes found in the file's table are written to a temporary file, and the compile parameters
 * are read from the same bytes in memory, not from that file. Failures after the table has been
 * accepted are collected as messages and do not turn the start back into an editor start. One
 * process-wide object holds the outcome, and until setEmbeddedStart has run it reads as a default,
 * non-standalone start.
 */
#include "standalone/embeddedstart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <pugixml.hpp>

#include "project/valueencoding.h"
#include "project/xmlfile.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable.h"

namespace standalone {

namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// files' globals are initialised.
EmbeddedStart& currentStart() {
  static EmbeddedStart start;
  return start;
}

// Writes the project where the start opens it. A file already there (the last start's) is
// removed first; the new one is created exclusively and without following links, so nothing
// planted in the temporary folder is written through.
bool extract(const QString& path, const QByteArray& bytes, QStringList& messages) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // lstat looks at a link itself, so a dangling link is found and removed too. A failed removal
  // only adds a message here: the exclusive open below then fails and ends the extraction.
  if (lstat(name.constData(), &st) == 0) {
    chmod(name.constData(), st.st_mode | S_IWUSR);
    if (unlink(name.constData()) != 0) messages << QStringLiteral("Ошибка удаления: ") + path;
  }
  const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0;
  // A short write advances done and the loop goes on with the rest. A result of zero or less
  // clears written, which ends the loop. Empty input skips the loop and leaves an empty file,
  // which counts as written.
  for (qsizetype done = 0; written && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    written = n > 0;
    done += n;
  }
  if (fd >= 0 && close(fd) != 0) written = false;
  if (written) return true;
  // A partly written file is removed, so a later reader cannot take it for the project.
  if (fd >= 0) unlink(name.constData());
  messages << QStringLiteral("Невозможно создать файл: ") + path;
  return false;
}

// When extraction failed, the parameters keep their defaults and this message follows the one that
// extract or the load has already added.
void readCompileParams(const QByteArray& bytes, bool extracted, EmbeddedStart& start) {
  pugi::xml_document doc;
  if (!extracted || !doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) {
    start.messages << QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML");
    return;
  }
  namespace enc = project::encoding;
  project::CompileParams& cp = start.params;
  for (pugi::xml_node child : doc.document_element().children("CompileParams")) {
    auto text = [&child](const char* name) {
      return QString::fromUtf8(child.attribute(name).value());
    };
    cp.asDialog = enc::readBool(text("AsDialog"), cp.asDialog);
    cp.asFullWindowMax = enc::readBool(text("AsFullWindowMax"), cp.asFullWindowMax);
    cp.saveConfigOnClose = enc::readBool(text("SaveConfigOnClose"), cp.saveConfigOnClose);
    // An absent attribute reads as empty text, so a size that is not given keeps its earlier
    // value.
    if (!text("CX").isEmpty()) cp.cx = enc::readGeometry(text("CX"));
    if (!text("CY").isEmpty()) cp.cy = enc::readGeometry(text("CY"));
    if (const auto guid = enc::readGuid(text("ProjectGUID"))) cp.projectGuid = *guid;
  }
  // The embedded settings hold for the whole run: later loads leave them alone.
  if (cp.asDialog) cp.lockedByAsDialog = true;
}

}  // namespace

EmbeddedStart detectEmbeddedProject(const QString& executablePath) {
  EmbeddedStart start;
  start.executablePath = executablePath;
  start.baseName = executableBaseName(executablePath);
  ResourceSlot slot;
  // The empty table of the main program has length 0, below the minimum of 16, so that program
  // leaves here with standalone still false.
  if (findProjectResource(executablePath, slot) != LookupStatus::Found ||
      slot.length < kMinimumEmbeddedProject)
    return start;
  QByteArray bytes;
  const LookupStatus loaded =
      loadProjectResource(executablePath, project::kDefaultProjectFileLimit, bytes);
  // A table whose bytes do not match their checksum is no project: the editor starts.
  if (loaded == LookupStatus::NotFound || loaded == LookupStatus::CannotOpen) return start;
  // From here the program counts as standalone even if its bytes could not be read or were over
  // the limit.
  start.standalone = true;
  const QString path = extractedProjectPath(executablePath);
  bool extracted = false;
  if (loaded == LookupStatus::CannotLoad)
    start.messages << QStringLiteral("Не могу загрузить ресурс");
  else if (loaded == LookupStatus::CannotLock)
    start.messages << QStringLiteral("Не возможно выделить место для HGlobal");
  else
    extracted = extract(path, bytes, start.messages);
  if (extracted) start.extractedPath = path;
  readCompileParams(bytes, extracted, start);
  return start;
}

const EmbeddedStart& embeddedStart() {
  return currentStart();
}

void setEmbeddedStart(EmbeddedStart start) {
  currentStart() = std::move(start);
}

}  // namespace standalone
