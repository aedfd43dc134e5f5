#pragma once
// What a saved project file holds, read back as text: its pages with the components on them, its
// links and the counts of its Project element.

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <vector>

namespace testsupport {

struct SavedProject {
  struct Page {
    QString name;
    std::vector<QString> components;  // "GUID ProgID", "(operator)" appended for operator twins
  };
  std::vector<Page> pages;
  std::vector<QString> links;  // "first GUID -> second GUID"
  int componentCount = -1, connLinkCount = -1;
  bool readable = false;

  // Every component GUID of every page.
  std::vector<QString> guids() const {
    std::vector<QString> all;
    for (const Page& p : pages)
      for (const QString& c : p.components) all.push_back(c.section(u' ', 0, 0));
    return all;
  }
};

inline SavedProject readSavedProject(const QString& path) {
  SavedProject saved;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return saved;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const auto name = xml.name();
    if (name == u"Project") {
      saved.componentCount = a.value(QLatin1String("ComponentCount")).toInt();
      saved.connLinkCount = a.value(QLatin1String("ConnLinkCount")).toInt();
    } else if (name == u"Page") {
      saved.pages.push_back({a.value(QLatin1String("name")).toString(), {}});
    } else if (name == u"Component" && !saved.pages.empty()) {
      QString text = a.value(QLatin1String("GUID")).toString() + u' ' +
                     a.value(QLatin1String("ProgID")).toString();
      if (a.value(QLatin1String("IsOperatorView")) == u"True")
        text += QStringLiteral(" (operator)");
      saved.pages.back().components.push_back(text);
    } else if (name == u"ConnectionLink") {
      saved.links.push_back(a.value(QLatin1String("firstCont_hostGUID")).toString() +
                            QStringLiteral(" -> ") +
                            a.value(QLatin1String("secondCont_hostGUID")).toString());
    }
  }
  saved.readable = !xml.hasError();
  return saved;
}

}  // namespace testsupport
