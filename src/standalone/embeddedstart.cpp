#include "standalone/embeddedstart.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "project/valueencoding.h"
#include "project/xmlfile.h"
#include "standalone/programnames.h"
#include "standalone/resourcetable/resourcetable.h"

namespace standalone {

namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// files' globals are initialised.
EmbeddedStart& currentStart() {
  static EmbeddedStart start;
  return start;
}

// Writes the project into a new folder only this user can enter: nothing of the temporary folder
// is opened by name (another user may have planted a file or a link under any name there), and
// two copies of one program never share, replace or delete each other's project.
bool extract(const QString& name, const QByteArray& bytes, EmbeddedStart& start) {
  QByteArray folder = QFile::encodeName(QDir::tempPath() + u'/' + start.baseName) + "-XXXXXX";
  if (!mkdtemp(folder.data())) {
    start.messages << QStringLiteral("Невозможно создать файл: ") + QFile::decodeName(folder) +
                          u'/' + name + QStringLiteral(" (") +
                          QString::fromLocal8Bit(std::strerror(errno)) + u')';
    return false;
  }
  const QString path = QFile::decodeName(folder) + u'/' + name;
  const QByteArray file = QFile::encodeName(path);
  const int fd = open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = fd >= 0 ? 0 : errno;
  for (qsizetype done = 0; fd >= 0 && error == 0 && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n <= 0) error = n < 0 ? errno : EIO;
    done += n > 0 ? n : 0;
  }
  if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    start.extractedPath = path;
    start.extractedFolder = QFile::decodeName(folder);
    return true;
  }
  unlink(file.constData());
  rmdir(folder.constData());
  start.messages << QStringLiteral("Невозможно создать файл: ") + path + QStringLiteral(" (") +
                        QString::fromLocal8Bit(std::strerror(error)) + u')';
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
  if (findProjectResource(executablePath, slot) != LookupStatus::Found ||
      slot.length < kMinimumEmbeddedProject)
    return start;
  QByteArray bytes;
  const LookupStatus loaded =
      loadProjectResource(executablePath, project::kDefaultProjectFileLimit, bytes);
  // A table whose bytes do not match their checksum is no project: the editor starts.
  if (loaded == LookupStatus::NotFound || loaded == LookupStatus::CannotOpen) return start;
  start.standalone = true;
  bool extracted = false;
  if (loaded == LookupStatus::CannotLoad)
    start.messages << QStringLiteral("Не могу загрузить ресурс");
  else if (loaded == LookupStatus::CannotLock)
    start.messages << QStringLiteral("Не возможно выделить место для HGlobal");
  else
    extracted = extract(extractedProjectName(executablePath), bytes, start);
  readCompileParams(bytes, extracted, start);
  return start;
}

void removeExtractedProject(const EmbeddedStart& start) {
  if (start.extractedFolder.isEmpty()) return;
  // Whatever the run left beside the project (a save's temporary file) goes with the folder; the
  // folder is ours alone, so nothing in it leads elsewhere.
  QDir(start.extractedFolder).removeRecursively();
}

namespace {

// What the signal handler removes: set once before it is installed, read only by it.
char g_signalFile[4096];
char g_signalFolder[4096];

void removeOnSignal(int signal) {
  // Only async-signal-safe calls: the file and the folder, then the signal's own end.
  unlink(g_signalFile);
  rmdir(g_signalFolder);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void removeExtractedProjectOnSignals(const EmbeddedStart& start) {
  const QByteArray file = QFile::encodeName(start.extractedPath);
  const QByteArray folder = QFile::encodeName(start.extractedFolder);
  if (folder.isEmpty() || file.size() >= qsizetype{sizeof g_signalFile} ||
      folder.size() >= qsizetype{sizeof g_signalFolder})
    return;
  std::memcpy(g_signalFile, file.constData(), static_cast<size_t>(file.size()) + 1);
  std::memcpy(g_signalFolder, folder.constData(), static_cast<size_t>(folder.size()) + 1);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = removeOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

const EmbeddedStart& embeddedStart() {
  return currentStart();
}

void setEmbeddedStart(EmbeddedStart start) {
  currentStart() = std::move(start);
}

}  // namespace standalone
