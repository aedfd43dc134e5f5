/*
 * Builds synthetic project files as XML text in memory and saves each with a single write. Two
 * writers take a component count and emit header, pages of components, links and closing tag in
 * that order. Identifiers are computed from an index, so the link loops can name components
 * without keeping a table of them. The third writer makes empty pages alone.
 */
#include "projectgenerator.h"

#include <QFile>

namespace bench {

namespace {
// The kind digit and n padded to seven decimal digits form the first group: kind 1, n 42 gives
// 10000042. Kind 1 is used for components and 2 for links, so equal indexes do not collide.
QString guidFor(char kind, int n) {
  return QStringLiteral("{%1%2-0000-0000-0000-000000000000}")
      .arg(QChar(u'0' + kind))
      .arg(n, 7, 10, QChar(u'0'));
}
// Replaces an existing file; false means it could not be opened or took no bytes.
bool writeFile(const QString& path, const QString& xml) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(xml.toUtf8()) > 0;
}
// The project element and its compile parameters: N components with both twins, N links.
QString projectHeader(int n) {
  // Twins are counted separately: n = 3 declares 6 components and 3 links, which must match the
  // elements the callers append.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.1\" "
             "ComponentCount=\"%1\" ConnLinkCount=\"%2\" CheckConfiguration=\"False\">\r\n"
             "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"200\" "
             "SaveConfigOnClose=\"False\" "
             "ProjectGUID=\"{00000000-0000-0000-0000-0000000000FF}\"/>\r\n")
      .arg(2 * n)
      .arg(n);
}
}  // namespace

bool writeGeneratedProject(const QString& path, int n) {
  const QString clsid = QStringLiteral("{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}");
  QString xml;
  xml.reserve(n * 900);
  xml += projectHeader(n);
  const int pages = std::max(1, n / 500);
  int next = 0;
  for (int p = 0; p < pages; ++p) {
    xml += QStringLiteral(
               "\t<Page name=\"Page %1\" StartVisibility=\"False\" BackColor=\"15793151\" "
               "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
               "Right=\"0\">\r\n")
               .arg(p + 1);
    // The last page takes the remainder of the division: n = 1700 makes three pages of 566, 566
    // and 568.
    const int end = p == pages - 1 ? n : next + n / pages;
    for (int i = next; i < end; ++i) {
      for (bool op : {true, false}) {
        // The position comes from the project-wide index, which does not restart per page:
        // component 566 lands at Left 1600, Top 1100. Both twins share GUID and place.
        xml += QStringLiteral(
                   "\t\t<Component GUID=\"%1\" ProgID=\"QOV.TestBlock.1\" CLSID=\"%2\" "
                   "IsOperatorView=\"%3\" "
                   "Caption=\"Block %4\" IsVisibleLable=\"%5\" IsDebug=\"False\" "
                   "IsVisibleAtRunTime=\"True\" "
                   "m_sHelpString=\"b%4\" Width=\"62\" height=\"84\" Left=\"%6\" Top=\"%7\" "
                   "SortIndex=\"%4\" "
                   "Gain=\"0.5\" Label=\"text %4\" Enabled=\"True\" BackColor=\"255\" "
                   "Count=\"3\"/>\r\n")
                   .arg(guidFor(1, i), clsid, op ? QStringLiteral("True") : QStringLiteral("False"))
                   .arg(i)
                   .arg(op ? QStringLiteral("False") : QStringLiteral("True"))
                   .arg((i % 50) * 100)
                   .arg((i / 50) * 100);
      }
    }
    xml += QStringLiteral("\t</Page>\r\n");
    next = end;
  }
  // The modulo closes a ring: with n = 3 the links run 0 to 1, 1 to 2 and 2 to 0.
  for (int i = 0; i < n; ++i) {
    xml += QStringLiteral(
               "\t<ConnectionLink ownGUID=\"%1\" firstContNum=\"2\" firstCont_hostGUID=\"%2\" "
               "secondContNum=\"1\" secondCont_hostGUID=\"%3\" linkColor=\"32768\" "
               "isVertical=\"False\"/>\r\n")
               .arg(guidFor(2, i), guidFor(1, i), guidFor(1, (i + 1) % n));
  }
  xml += QStringLiteral("</Project>\r\n");
  return writeFile(path, xml);
}

bool writeBasicProject(const QString& path, int n) {
  // The caption is decoded as UTF-8, the other strings as Latin-1; own is pasted in as finished
  // attributes, so it must be well-formed XML.
  struct Kind {
    const char *progId, *clsid, *caption, *own;
  };
  const Kind selector{"QOV.Selector.1", "{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}", "Задатчик",
                      "Value=\"12.5\" Minimum=\"0\" Maximum=\"100\" Step=\"0.5\""};
  const Kind indicator{"QOV.Indicator.1", "{5A1C0003-7D3E-4B8A-9C21-0F5E3A6B7C03}", "Индикатор",
                       "Precision=\"2\""};
  QString xml;
  xml.reserve(n * 1000);
  xml += projectHeader(n);
  xml += QStringLiteral(
      "\t<Page name=\"Page 1\" StartVisibility=\"True\" BackColor=\"15793151\" "
      "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
      "Right=\"0\">\r\n");
  for (bool op : {true, false}) {
    for (int i = 0; i < n; ++i) {
      const Kind& k = i % 2 == 0 ? selector : indicator;
      const QString caption = QString::fromUtf8(k.caption) + u'_' + QString::number(i);
      // For i = 51 the operator twin gets 130, 40 and the design twin 100, 80, whose Top is then
      // written as -80.
      const int x = (i % 50) * (op ? 130 : 100), y = (i / 50) * (op ? 40 : 80);
      // The first call fills %1 to %6 at once; each later one replaces the lowest number left, so
      // their order must follow %7 to %12.
      xml += QStringLiteral(
                 "\t\t<Component GUID=\"%1\" ProgID=\"%2\" CLSID=\"%3\" IsOperatorView=\"%4\" "
                 "Caption=\"%5\" IsVisibleLable=\"%6\" IsDebug=\"False\" "
                 "IsVisibleAtRunTime=\"True\" m_sHelpString=\"%5\" Width=\"%7\" height=\"%8\" "
                 "Left=\"%9\" Top=\"%10\" SortIndex=\"%11\" %12/>\r\n")
                 .arg(guidFor(1, i), QString::fromLatin1(k.progId), QString::fromLatin1(k.clsid),
                      op ? QStringLiteral("True") : QStringLiteral("False"), caption,
                      op ? QStringLiteral("False") : QStringLiteral("True"))
                 .arg(op ? 120 : 62)
                 .arg(op ? 26 : 52)
                 .arg(x)
                 .arg(op ? y : -y)
                 .arg(i)
                 .arg(QString::fromLatin1(k.own));
    }
  }
  xml += QStringLiteral("\t</Page>\r\n");
  for (int i = 0; i < n; ++i) {
    // Two consecutive links share one even-numbered selector: i = 2 gives 2 to 3, i = 3 gives 2 to
    // 5, which wraps to 1 when n = 4. An even n keeps the wrapped target odd, hence an indicator.
    const int from = i - i % 2;
    const int to = (from + 1 + 2 * (i % 2)) % n;
    xml += QStringLiteral(
               "\t<ConnectionLink ownGUID=\"%1\" firstContNum=\"1\" firstCont_hostGUID=\"%2\" "
               "secondContNum=\"1\" secondCont_hostGUID=\"%3\" linkColor=\"32768\" "
               "isVertical=\"False\"/>\r\n")
               .arg(guidFor(2, i), guidFor(1, from), guidFor(1, to));
  }
  xml += QStringLiteral("</Project>\r\n");
  return writeFile(path, xml);
}

QString pagesProject(const QString& folder, int pages) {
  const QString path = folder + QStringLiteral("/pages-%1.sdx").arg(pages);
  // A file left by an earlier run is reused unread, so after changing the XML below, delete old
  // copies.
  if (QFile::exists(path)) return path;
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.1\" "
      "ComponentCount=\"0\" ConnLinkCount=\"0\" CheckConfiguration=\"False\">\r\n");
  for (int p = 0; p < pages; ++p)
    xml += QStringLiteral(
               "\t<Page name=\"Страница %1\" StartVisibility=\"False\" BackColor=\"15793151\" "
               "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
               "Right=\"0\"/>\r\n")
               .arg(p + 1);
  xml += QStringLiteral("</Project>\r\n");
  writeFile(path, xml);
  return path;
}

}  // namespace bench
