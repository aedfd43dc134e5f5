#pragma once
// The document object "Stendor2.Document" on the user's own session bus (never the system bus):
// service org.stendor.Stendor2, object /Document. Only the user's session serves it, under the
// session bus's own access rules.

#include <QObject>
#include <QString>
#include <memory>

namespace remote {

class DocumentActions;

inline constexpr char kServiceName[] = "org.stendor.Stendor2";
inline constexpr char kDocumentPath[] = "/Document";

class DocumentService {
 public:
  explicit DocumentService(DocumentActions& actions);
  ~DocumentService();
  DocumentService(const DocumentService&) = delete;
  DocumentService& operator=(const DocumentService&) = delete;

  // Exports the object and takes the service name. False (and why) without a session bus or when
  // another program holds the name; the program then runs without its automation object.
  bool start(QString* why = nullptr);
  void stop();
  bool isStarted() const { return m_started; }

 private:
  DocumentActions& m_actions;
  std::unique_ptr<QObject> m_document;
  bool m_started = false;
};

}  // namespace remote
