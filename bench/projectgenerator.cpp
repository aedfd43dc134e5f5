#include "projectgenerator.h"

#include <QFile>

namespace bench {

namespace {
QString guidFor(char kind, int n) {
  return QStringLiteral("{%1%2-0000-0000-0000-000000000000}")
      .arg(QChar(u'0' + kind))
      .arg(n, 7, 10, QChar(u'0'));
}
}  // namespace

bool writeGeneratedProject(const QString& path, int n) {
  const QString clsid = QStringLiteral("{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}");
  QString xml;
  xml.reserve(n * 900);
  xml += QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.1\" "
             "ComponentCount=\"%1\" ConnLinkCount=\"%2\" CheckConfiguration=\"False\">\r\n")
             .arg(2 * n)
             .arg(n);
  xml += QStringLiteral(
      "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"200\" "
      "SaveConfigOnClose=\"False\" ProjectGUID=\"{00000000-0000-0000-0000-0000000000FF}\"/>\r\n");
  const int pages = std::max(1, n / 500);
  int next = 0;
  for (int p = 0; p < pages; ++p) {
    xml += QStringLiteral(
               "\t<Page name=\"Page %1\" StartVisibility=\"False\" BackColor=\"15793151\" "
               "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
               "Right=\"0\">\r\n")
               .arg(p + 1);
    const int end = p == pages - 1 ? n : next + n / pages;
    for (int i = next; i < end; ++i) {
      for (bool op : {true, false}) {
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
  for (int i = 0; i < n; ++i) {
    xml += QStringLiteral(
               "\t<ConnectionLink ownGUID=\"%1\" firstContNum=\"2\" firstCont_hostGUID=\"%2\" "
               "secondContNum=\"1\" secondCont_hostGUID=\"%3\" linkColor=\"32768\" "
               "isVertical=\"False\"/>\r\n")
               .arg(guidFor(2, i), guidFor(1, i), guidFor(1, (i + 1) % n));
  }
  xml += QStringLiteral("</Project>\r\n");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(xml.toUtf8()) > 0;
}

}  // namespace bench
