#pragma once
// "Word.Application" over LibreOffice: what the report's scripts drive (open a document, save it
// as .doc, .rtf or .docx, select the whole text, find a marker in the selection, delete it, paste
// the clipboard's text there, show the document, close, quit). One document at a time; the
// editing happens on the rich text, conversions are LibreOffice's.

#include <optional>

#include "automation/control.h"
#include "automation/dispatchobject.h"
#include "office/word/document/worddocument.h"

namespace office {

inline constexpr const char* kWordApplicationClsid = "{000209FF-0000-0000-C000-000000000046}";
inline constexpr const char* kWordApplicationProgId = "Word.Application";

class WordApplication;

// The objects the application hands out: each serves the members scripts call on it.
class WordPart final : public automation::DispatchObject {
 public:
  enum class Kind { Documents, Document, Window, Selection, Find, View };
  WordPart(WordApplication& app, Kind kind);

 private:
  void addDocumentsMembers(WordApplication& app);
  void addDocumentMembers(WordApplication& app);
  void addSelectionMembers(WordApplication& app);
  void addFindMembers(WordApplication& app);
};

class WordApplication final : public automation::DispatchObject, public automation::IControl {
 public:
  explicit WordApplication(Conversion conversion);

  platform::HWND window() const override { return 0; }
  automation::IDispatch* dispatch() override { return this; }
  platform::Guid classId() const override;
  void advise(automation::IEventSink*) override {}
  void destroyControl() override { delete this; }

  // What the parts act on; failures say why on the journal of the process (stderr).
  bool open(const QString& path);
  bool saveAs(const QString& path, std::optional<WordFormat> format);
  // Saves first when asked to and the document changed, as Word's Close(True) does.
  bool close(bool saveChanges);
  // The document's text with the selection in it; null when there is no document.
  RichText* content();
  void changed() {
    if (m_document) m_document->markModified();
  }
  QString findText;
  std::int32_t viewType = 1;

 private:
  bool failed(const QString& why) const;

  Conversion m_conversion;
  std::optional<WordDocument> m_document;
  bool m_visible = false;
  WordPart m_documents{*this, WordPart::Kind::Documents};
  WordPart m_activeDocument{*this, WordPart::Kind::Document};
  WordPart m_activeWindow{*this, WordPart::Kind::Window};
  WordPart m_selection{*this, WordPart::Kind::Selection};
  WordPart m_find{*this, WordPart::Kind::Find};
  WordPart m_view{*this, WordPart::Kind::View};

  friend class WordPart;
};

}  // namespace office
