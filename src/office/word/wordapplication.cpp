/*
 * Turns script calls on the Word automation objects into work on one document. Each object
 * registers its members as lambdas that hold a reference to the application, call it and turn the
 * outcome into a result code. The application owns the document and passes on its rich text, which
 * also carries the selection; finding, deleting and pasting work together through that selection.
 * A document has to be opened first, or the text members fail or read as empty. Edits mark the
 * document as changed, which closing with saving relies on.
 */
#include "office/word/wordapplication.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/runmode.h"

namespace office {

using automation::HRESULT;
using automation::Variant;

namespace {

enum Dispid : automation::DISPID {
  kDocuments = 1,
  kActiveDocument,
  kActiveWindow,
  kVisible,
  kQuit,
  kOpen,
  kSaveAs,
  kClose,
  kSelection,
  kView,
  kWholeStory,
  kFind,
  kDelete,
  kEndOf,
  kPaste,
  kText,
  kClearFormatting,
  kExecute,
  kType,
};

// Also takes a RichText pointer, which converts to bool, so a null from content() becomes E_FAIL.
HRESULT done(bool ok) {
  return ok ? automation::S_OK : automation::E_FAIL;
}

// An optional argument: absent, or Empty as a script that skips it passes.
const Variant* argument(std::span<Variant> args, size_t index) {
  return index < args.size() && !args[index].value().isEmpty() ? &args[index] : nullptr;
}

// A skipped argument counts as false, so Close and Quit without one do not save.
bool flag(std::span<Variant> args, size_t index) {
  const Variant* v = argument(args, index);
  return v && v->toBool();
}

// Opening and saving wait for the office on the user-interface thread: the desktop shows it is
// busy meanwhile.
class BusyCursor {
 public:
  // Override cursors need a QGuiApplication; under a plain QCoreApplication the cast gives null
  // and none is set. Qt keeps them on a stack, so the destructor may pop one only if this object
  // pushed it.
  BusyCursor()
      : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                !platform::isHeadless()) {
    if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~BusyCursor() {
    if (m_shown) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool m_shown;
};

}  // namespace

// Runs while the application's members are still being constructed, as each part is one of them.
// It therefore only takes references and addresses, some of parts not built yet, such as the
// selection for the window; reading the application here would be too early.
WordPart::WordPart(WordApplication& app, Kind kind) {
  setTypeIdentity(platform::Guid(), QStringLiteral("WordPart"));
  switch (kind) {
    case Kind::Documents:
      addDocumentsMembers(app);
      break;
    case Kind::Document:
      addDocumentMembers(app);
      break;
    case Kind::Window:
      addPartProperty(kSelection, QStringLiteral("Selection"), &app.m_selection);
      addPartProperty(kView, QStringLiteral("View"), &app.m_view);
      break;
    case Kind::Selection:
      addSelectionMembers(app);
      break;
    case Kind::Find:
      addFindMembers(app);
      break;
    case Kind::View:
      // Which view a window shows changes nothing in a file.
      addProperty(
          kType, QStringLiteral("Type"), automation::VT_I4,
          [&app] { return Variant::i4(app.viewType); },
          [&app](const Variant& v) {
            app.viewType = v.toInt();
            return automation::S_OK;
          });
      break;
  }
}

void WordPart::addDocumentsMembers(WordApplication& app) {
  addVariadicMethod(kOpen, QStringLiteral("Open"), automation::VT_DISPATCH,
                    [&app](std::span<Variant> args, Variant& result) {
                      if (args.empty()) return automation::DISP_E_BADPARAMCOUNT;
                      if (!app.open(args[0].toText())) return automation::E_FAIL;
                      // The same part is handed out for each document, so a reference kept from an
                      // earlier Open acts on the document open now.
                      result = Variant::dispatch(&app.m_activeDocument);
                      return automation::S_OK;
                    });
}

void WordPart::addDocumentMembers(WordApplication& app) {
  // SaveAs(FileName, FileFormat, …): the other arguments (lock comments, passwords, recent-file
  // list, fonts) mean nothing to a file written by LibreOffice.
  addVariadicMethod(kSaveAs, QStringLiteral("SaveAs"), automation::VT_EMPTY,
                    [&app](std::span<Variant> args, Variant&) {
                      if (args.empty()) return automation::DISP_E_BADPARAMCOUNT;
                      std::optional<WordFormat> format;
                      // With no format given the optional stays empty and saveAs keeps the
                      // document's current format.
                      if (const Variant* f = argument(args, 1)) {
                        format = wordFormatOf(f->toInt());
                        if (!format) return automation::E_INVALIDARG;
                      }
                      return done(app.saveAs(args[0].toText(), format));
                    });
  addVariadicMethod(
      kClose, QStringLiteral("Close"), automation::VT_EMPTY,
      [&app](std::span<Variant> args, Variant&) { return done(app.close(flag(args, 0))); });
}

void WordPart::addSelectionMembers(WordApplication& app) {
  addMethod(kWholeStory, QStringLiteral("WholeStory"), {}, automation::VT_EMPTY,
            [&app](std::span<Variant>, Variant&) {
              RichText* text = app.content();
              if (text) text->select(0, text->textLength());
              return done(text);
            });
  addPartProperty(kFind, QStringLiteral("Find"), &app.m_find);
  // Delete: the selection, or the character after the insertion point when nothing is selected.
  addVariadicMethod(kDelete, QStringLiteral("Delete"), automation::VT_EMPTY,
                    [&app](std::span<Variant>, Variant&) {
                      RichText* text = app.content();
                      if (!text) return automation::E_FAIL;
                      // With the insertion point at 5 this selects 5 to 6, so both cases end in
                      // the same replacement.
                      if (text->selectionStart() == text->selectionEnd())
                        text->select(text->selectionStart(), text->selectionStart() + 1);
                      text->replaceSelection(QString());
                      // Without this mark a later Close(True) would see an unmodified document and
                      // skip the save.
                      app.changed();
                      return automation::S_OK;
                    });
  // EndOf: the insertion point goes to the end of the selection.
  addVariadicMethod(kEndOf, QStringLiteral("EndOf"), automation::VT_EMPTY,
                    [&app](std::span<Variant>, Variant&) {
                      RichText* text = app.content();
                      if (text) text->select(text->selectionEnd(), text->selectionEnd());
                      return done(text);
                    });
  // Paste: the clipboard's plain text replaces the selection.
  addMethod(kPaste, QStringLiteral("Paste"), {}, automation::VT_EMPTY,
            [&app](std::span<Variant>, Variant&) {
              RichText* text = app.content();
              if (!text || !qGuiApp) return automation::E_FAIL;
              text->replaceSelection(QGuiApplication::clipboard()->text());
              app.changed();
              return automation::S_OK;
            });
  addProperty(
      kText, QStringLiteral("Text"), automation::VT_BSTR,
      [&app] {
        // The getter returns a value and no result code, so a failure reads as empty text.
        RichText* text = app.content();
        return Variant::text(text ? text->selectedText() : QString());
      },
      nullptr);
}

void WordPart::addFindMembers(WordApplication& app) {
  // Only the search text is kept: there is no formatting to search for.
  addMethod(kClearFormatting, QStringLiteral("ClearFormatting"), {}, automation::VT_EMPTY,
            [](std::span<Variant>, Variant&) { return automation::S_OK; });
  addProperty(
      kText, QStringLiteral("Text"), automation::VT_BSTR,
      [&app] { return Variant::text(app.findText); },
      [&app](const Variant& v) {
        app.findText = v.toText();
        return automation::S_OK;
      });
  // Execute: within the selection when there is one, else from the insertion point to the end;
  // letter case ignored, as Word's default search does. A match becomes the selection.
  addVariadicMethod(
      kExecute, QStringLiteral("Execute"), automation::VT_BOOL,
      [&app](std::span<Variant>, Variant& result) {
        RichText* text = app.content();
        if (!text) return automation::E_FAIL;
        const int start = text->selectionStart(), end = text->selectionEnd();
        const int from = start == end ? end : start;
        const int to = start == end ? text->textLength() : end;
        const qsizetype at = app.findText.isEmpty()
                                 ? -1
                                 : text->text().indexOf(app.findText, from, Qt::CaseInsensitive);
        // indexOf does not stop at the end of the range: with 10 to 20 selected, four characters
        // found at 18 end at 22 and do not count. Later matches end later still, so the first one
        // decides. A miss leaves the selection alone.
        const bool found = at >= 0 && at + app.findText.size() <= to;
        // Another Execute would search inside this match and find it again, until something such
        // as EndOf moves the selection.
        if (found) text->select(static_cast<int>(at), static_cast<int>(at + app.findText.size()));
        result = Variant::boolean(found);
        return automation::S_OK;
      });
}

WordApplication::WordApplication(Conversion conversion) : m_conversion(std::move(conversion)) {
  setTypeIdentity(classId(), QStringLiteral("_Application"));
  addPartProperty(kDocuments, QStringLiteral("Documents"), &m_documents);
  addPartProperty(kActiveDocument, QStringLiteral("ActiveDocument"), &m_activeDocument);
  addPartProperty(kActiveWindow, QStringLiteral("ActiveWindow"), &m_activeWindow);
  addProperty(
      kVisible, QStringLiteral("Visible"), automation::VT_BOOL,
      [this] { return Variant::boolean(m_visible); },
      [this](const Variant& v) {
        // Each write of True opens the file again as it stands on disk, so unsaved edits do not
        // show. With no document open only the flag is kept, and a later open does not act on it.
        m_visible = v.toBool();
        // Showing the document is opening its file with the desktop's application.
        if (m_visible && m_document && !platform::isHeadless())
          QDesktopServices::openUrl(QUrl::fromLocalFile(m_document->path()));
        return automation::S_OK;
      });
  addVariadicMethod(
      kQuit, QStringLiteral("Quit"), automation::VT_EMPTY,
      [this](std::span<Variant> args, Variant&) { return done(close(flag(args, 0))); });
}

platform::Guid WordApplication::classId() const {
  // Dereferenced unchecked, so the constant has to stay a well-formed GUID.
  return *platform::Guid::parse(QString::fromLatin1(kWordApplicationClsid));
}

// Returns false so that callers can log and fail in one expression.
bool WordApplication::failed(const QString& why) const {
  qWarning("Word.Application: %s", qUtf8Printable(why));
  return false;
}

// The file is opened into a local document and moved in only on success, so a failed open leaves
// the current document and the search text as they were. A success replaces the current document
// without saving it.
bool WordApplication::open(const QString& path) {
  WordDocument document(m_conversion);
  QString why;
  const BusyCursor busy;
  if (!document.open(path, &why)) return failed(why);
  m_document = std::move(document);
  findText.clear();
  return true;
}

bool WordApplication::saveAs(const QString& path, std::optional<WordFormat> format) {
  if (!m_document) return failed(QStringLiteral("no document is open"));
  QString why;
  const BusyCursor busy;
  return m_document->saveAs(path, format.value_or(m_document->format()), &why) || failed(why);
}

// With nothing open this succeeds, so Quit after Close is no error. A save goes to the document's
// own path in its current format. The document is dropped even when the save fails, and the result
// then says so.
bool WordApplication::close(bool saveChanges) {
  if (!m_document) return true;
  const bool saved =
      !saveChanges || !m_document->modified() || saveAs(m_document->path(), std::nullopt);
  m_document.reset();
  return saved;
}

// Logs the reason itself, so callers need only test for null. They fetch the pointer anew for each
// script call, because open and close replace the document.
RichText* WordApplication::content() {
  if (!m_document) {
    failed(QStringLiteral("no document is open"));
    return nullptr;
  }
  QString why;
  RichText* text = m_document->content(&why);
  if (!text) failed(why);
  return text;
}

}  // namespace office
