#pragma once
// The interface "IStendor2" of the document object as D-Bus methods. The introspection data is
// committed beside this file (org.stendor.Stendor2.IStendor2.xml); a test compares the two.

#include <QDBusAbstractAdaptor>
#include <QString>

namespace remote {

class DocumentActions;

inline constexpr char kDocumentInterface[] = "org.stendor.Stendor2.IStendor2";

class DocumentAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.stendor.Stendor2.IStendor2")

 public:
  DocumentAdaptor(QObject* document, DocumentActions& actions);

 public slots:
  // Dispid 1: answers the call and does nothing else.
  void testMessage();
  // Dispid 2.
  void ShowWin();
  // Sets the path through the document and posts 0x4DA (another process cannot set it otherwise).
  void OpenProject(const QString& path);
  // Posts 0x501.
  void Close();

 private:
  DocumentActions& m_actions;
};

}  // namespace remote
