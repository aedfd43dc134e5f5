// Parsed and built elements are written in one physical form.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "project/xmlattributes.h"
#include "project/xmldocument.h"
#include "project/xmlelement.h"

using namespace project;

// The parsed node and the tree copiedElement() builds from it are serialised separately and must
// match byte for byte, so both paths have to escape and indent alike.
TEST(XmlElementWriting, AParsedDocumentIsWrittenAsTheSameBuiltElementsWouldBe) {
  const char* cases[] = {
      "<Root/>",
      "<Root a=\"plain\"><Child b=\"x &amp; y &lt; z &quot;q&quot; &gt; 'w'\"/></Root>",
      "<Root a=\"Страница 1 — ½ 𝄞\" b=\"line&#13;&#10;next\tcol\"><A/><B><C/></B>text</Root>",
  };
  for (const char* text : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text, kProjectParseFlags)) << text;
    const pugi::xml_node root = doc.document_element();
    EXPECT_EQ(serializeDocument(root), serializeDocument(copiedElement(root))) << text;
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<R v=\"a&amp;b&lt;c&quot;d\"><K/></R>", kProjectParseFlags));
  // The comparison above would also pass if both paths changed together, so one document is pinned
  // to literal bytes: CRLF line ends and a tab for each level.
  EXPECT_EQ(serializeDocument(doc.document_element()),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<R v=\"a&amp;b&lt;c&quot;d\">"
                       "\r\n\t<K/>\r\n</R>\r\n"));
}

TEST(XmlAttributes, AnAttributeIsFoundByItsNameAsTheFirstOfThatName) {
  // The names of 200 and 127 characters share their first 127, so a lookup that cut names short or
  // compared only a prefix would return the wrong value.
  const QString longName = QString(200, u'L');
  const QByteArray text = "<C Gain=\"1\" Gain=\"2\" Шкала=\"ru\" " + longName.toUtf8() +
                          "=\"long\" " + longName.left(127).toUtf8() + "=\"edge\" Empty=\"\"/>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.constData(), kProjectParseFlags));
  const pugi::xml_node c = doc.first_child();
  // Gain followed by a zero character must not be found, though a comparison that stops at the
  // terminator would match it.
  const struct {
    QString name;
    const char* value;  // null: not found
  } cases[] = {
      {QStringLiteral("Gain"), "1"},
      {QStringLiteral("Шкала"), "ru"},
      {longName, "long"},
      {longName.left(127), "edge"},
      {QStringLiteral("Empty"), ""},
      {QStringLiteral("gain"), nullptr},
      {QStringLiteral("Gai"), nullptr},
      {QStringLiteral("Gain") + QChar(0), nullptr},
      {QString(), nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name.toStdString());
    const char* found = attributeValue(c, k.name);
    // An attribute that is present but empty gives an empty string, not null, so callers can tell
    // it from a missing one.
    if (!k.value)
      EXPECT_EQ(found, nullptr);
    else
      EXPECT_STREQ(found, k.value);
  }
}
