/*
 * Reads a Word document back by running python-docx in a child process and turning the JSON it
 * prints into lists of texts. A path that does not end in .docx first goes through LibreOffice
 * into a temporary folder, so one script serves both kinds. A failed conversion or script run adds
 * a test failure before nullopt is returned, so callers need only check the result.
 */
#include "office/word/documentreader.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "office/word/document/libreoffice.h"

namespace office::testing {

namespace {

// Python of the system: the reader is a Debian package, not in any other interpreter.
constexpr char kPython[] = "/usr/bin/python3";

// With -c, argv[0] is "-c" itself, so the document's path is argv[1].
const char kDocxScript[] = R"(
import json, sys, docx
d = docx.Document(sys.argv[1])
out = {"header": [p.text for s in d.sections for p in s.header.paragraphs],
       "body": [p.text for p in d.paragraphs],
       "cells": [c.text for t in d.tables for r in t.rows for c in r.cells]}
print(json.dumps(out, ensure_ascii=False))
)";

QStringList texts(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& t : v.toArray()) out << t.toString();
  return out;
}

}  // namespace

QString whyNoLibreOffice() {
  return findLibreOffice().isEmpty()
             ? QStringLiteral(
                   "soffice is not installed (scripts/install-deps --office installs it)")
             : QString();
}

std::optional<WordTexts> readWordDocument(const QString& path) {
  // Holds the converted copy and is deleted on return, so it has to outlive the child process that
  // reads it.
  QTemporaryDir work;
  QString docx = path;
  if (!path.endsWith(QLatin1String(".docx"))) {
    docx = work.filePath(QStringLiteral("read.docx"));
    QString why;
    if (!convertDocument(Conversion{findLibreOffice()}, path, QStringLiteral("docx"), docx, &why)) {
      ADD_FAILURE() << "LibreOffice cannot read " << path.toStdString() << ": "
                    << why.toStdString();
      return std::nullopt;
    }
  }
  QProcess p;
  p.start(QString::fromLatin1(kPython),
          {QStringLiteral("-c"), QString::fromLatin1(kDocxScript), docx});
  // waitForFinished is also false when python3 could not be started; the exit code means something
  // only after a normal exit, hence the order.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    // python3-docx is one of the test packages scripts/install-deps installs.
    ADD_FAILURE() << "python3-docx cannot read " << path.toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return std::nullopt;
  }
  const QJsonObject seen = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  return WordTexts{texts(seen[QStringLiteral("header")]), texts(seen[QStringLiteral("body")]),
                   texts(seen[QStringLiteral("cells")])};
}

}  // namespace office::testing
