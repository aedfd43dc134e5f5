// The scripts the system writes itself, run against recording applications: the exact member
// accesses and arguments each one makes.

#include <gtest/gtest.h>

#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "recorder/recorder.h"
#include "script/engine.h"
#include "script/scriptui.h"

namespace {

using automation::Variant;

QString lines(std::initializer_list<const char*> parts) {
  QString s;
  for (const char* p : parts) s += QString::fromUtf8(p) + QLatin1Char('\n');
  return s;
}

// The recording module is registered once for the suite, and each test starts with an empty log. A
// test passes script text to run(), then compares recorder::calls() with the texts it expects, or
// looks at m_ui to see what the script asked the user.
class GeneratedScripts : public ::testing::Test {
 protected:
  // Without the registration CreateObject would have no "Word.Application" or "Excel.Application"
  // to create.
  static void SetUpTestSuite() {
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_SCRIPT_RECORDER)),
              automation::S_OK);
  }
  // Drops preset answers as well as calls, so a test has to set its answers in its own body. The
  // count of live applications is not reset.
  void SetUp() override { recorder::clear(); }

  // Adds the code and runs the function with one text argument, as the script holder does.
  Variant run(const QString& code, const QString& function) {
    // A fresh engine for each call, so no code or variable carries over from one script to the
    // next. The log outlives it, because the recorder keeps plain text and not references to the
    // script's objects.
    script::Engine engine(&m_ui);
    EXPECT_EQ(engine.addCode(code), automation::S_OK) << engine.error().description.toStdString();
    Variant result;
    const Variant arg = Variant::text(QStringLiteral("param"));
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After
    // a failure the caller still gets whatever result holds.
    EXPECT_EQ(engine.run(function, {&arg, 1}, &result), automation::S_OK)
        << engine.error().description.toStdString() << " line " << engine.error().line;
    return result;
  }

  static std::vector<QString> expected(std::initializer_list<const char*> calls) {
    std::vector<QString> v;
    for (const char* c : calls) v.push_back(QString::fromUtf8(c));
    return v;
  }

  // Answers at once instead of opening a window. An input box is logged as prompt, title and
  // proposed text with bars between, so an empty prompt shows as a leading bar.
  struct AskingUi : script::ScriptUi {
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& text) override {
      asked.push_back(prompt + u'|' + title + u'|' + text);
      // The optional holds a value even when answer is empty, so this class never reports a
      // dismissed box.
      return answer;
    }
    int msgBox(const QString&, unsigned, const QString&) override { return platform::IDOK; }
    std::vector<QString> asked;
    QString answer;
  };
  AskingUi m_ui;
};

// The same form of script is run along two paths: first with the fixture's ScriptUi, then with an
// engine that was given none.
TEST_F(GeneratedScripts, InputScriptsAskWithTitleAndProposedText) {
  // The identifier script of command 1034 and the script holder's initial script share a form.
  const QString identifier =
      lines({"Function Initialization(param)", "Dim Input",
             "Input = InputBox(\"\",param,\"ток_1\")", "Initialization = Input", "end Function"});
  // Has to be set before run(), because inputBox() reads it while the script is executing.
  m_ui.answer = QStringLiteral("частота");
  EXPECT_EQ(run(identifier, QStringLiteral("Initialization")).toText(), QStringLiteral("частота"));
  // The title is the function's own parameter, the "param" that run() passes, and the last field
  // is the text the script proposes.
  EXPECT_EQ(m_ui.asked, expected({"|param|ток_1"}));

  // Headless, the message-box service answers: OK takes the proposed text, Cancel gives Empty
  // (which reads as "").
  const QString initial = lines({"Function Initialization(param)", "Dim Input",
                                 "Input = InputBox(\"\",param,\"Текст комментария\")",
                                 "Initialization = Input", "end Function"});
  script::Engine engine;
  ASSERT_EQ(engine.addCode(initial), automation::S_OK);
  // Boxes recorded earlier would spoil the count of two below. The two answers are used up in
  // order, one for each run of the function.
  platform::clearRecordedMessageBoxes();
  platform::scriptMessageBoxAnswers({platform::IDOK, platform::IDCANCEL});
  const Variant title = Variant::text(QStringLiteral("Введите новый идентификатор:"));
  Variant ok, cancelled;
  // Called in lower case on purpose: procedure names in the script language do not depend on case.
  ASSERT_EQ(engine.run(QStringLiteral("initialization"), {&title, 1}, &ok), automation::S_OK);
  ASSERT_EQ(engine.run(QStringLiteral("Initialization"), {&title, 1}, &cancelled),
            automation::S_OK);
  EXPECT_EQ(ok.toText(), QStringLiteral("Текст комментария"));
  // The type is checked besides the text, because an ordinary empty string would read as "" too
  // and hide the difference between cancelling and entering nothing.
  EXPECT_EQ(cancelled.type(), automation::VT_EMPTY);
  EXPECT_EQ(cancelled.toText(), QString());
  // ASSERT, since the next line indexes the list and must not run on an empty one.
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 2u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].caption, title.toText());
}

// Shows how statements map to the log: each intermediate member of a chain is a get, the last
// member of a statement is a call, and an assignment is a put. CreateObject and setting a variable
// to Nothing touch no member, so they leave no entry.
TEST_F(GeneratedScripts, WordConversionAndShow) {
  run(lines({"Function MakeRTFFile(param)", "Set Word = CreateObject(\"Word.Application\")",
             "Word.Documents.Open \"C:\\r\\t.doc\"",
             "Word.ActiveDocument.SaveAs \"C:\\r\\t.rtf\", 6, False, \"\", True, \"\", False, "
             "False, False, False, False",
             "Word.ActiveDocument.Close True", "Word.Quit True", "Set Word = Nothing",
             "end Function"}),
      QStringLiteral("MakeRTFFile"));
  // Word.ActiveDocument appears twice because each statement walks its chain again from Word;
  // nothing is kept from the statement before.
  EXPECT_EQ(recorder::calls(),
            expected({"get Word.Documents", "call Word.Documents.Open(\"C:\\r\\t.doc\")",
                      "get Word.ActiveDocument",
                      "call Word.ActiveDocument.SaveAs(\"C:\\r\\t.rtf\", 6, False, \"\", True, "
                      "\"\", False, False, False, False, False)",
                      "get Word.ActiveDocument", "call Word.ActiveDocument.Close(True)",
                      "call Word.Quit(True)"}));

  // Otherwise the seven entries of the first script would stand in front of those of the second.
  recorder::clear();
  run(lines({"Function ShowReportWord(param)", "Set Word = CreateObject(\"Word.Application\")",
             "Word.Documents.Open \"C:\\r\\out.doc\"", "Word.Visible = True", "end Function"}),
      QStringLiteral("ShowReportWord"));
  EXPECT_EQ(recorder::calls(),
            expected({"get Word.Documents", "call Word.Documents.Open(\"C:\\r\\out.doc\")",
                      "put Word.Visible = True"}));
}

// The body shared by the build script and the Word paste script (lines 2 to 12).
QString findAndPaste(const char* path, const char* marker) {
  // Each arg() applies just to the literal directly before it, so the path and the marker cannot
  // be mixed up. Marker "Буфер" gives the search text "&Буфер/&".
  return lines({"Set Word = CreateObject(\"Word.Application\")"}) +
         QStringLiteral("Word.Documents.Open \"%1\"\n").arg(QString::fromUtf8(path)) +
         lines({"Word.ActiveWindow.Selection.WholeStory",
                "Word.ActiveWindow.Selection.Find.ClearFormatting"}) +
         QStringLiteral("Word.ActiveWindow.Selection.Find.Text = \"&%1/&\"\n")
             .arg(QString::fromUtf8(marker)) +
         lines({"If Word.ActiveWindow.Selection.Find.Execute = True Then",
                "Word.ActiveWindow.Selection.Delete", "Word.ActiveWindow.Selection.EndOf",
                "Word.ActiveWindow.Selection.Paste", "End If",
                "Word.ActiveWindow.Selection.EndOf"});
}

// The log that findAndPaste() must produce for the same path and marker; change the two together.
// Execute is a get and not a call because the script reads it inside a comparison. With found true
// the list has 17 + 9 + 3 = 29 entries, with false 17 + 3 = 20.
std::vector<QString> findAndPasteCalls(const char* path, const char* marker, bool found) {
  std::vector<QString> c = {
      QStringLiteral("get Word.Documents"),
      QStringLiteral("call Word.Documents.Open(\"%1\")").arg(QString::fromUtf8(path)),
      QStringLiteral("get Word.ActiveWindow"),
      QStringLiteral("get Word.ActiveWindow.Selection"),
      QStringLiteral("call Word.ActiveWindow.Selection.WholeStory"),
      QStringLiteral("get Word.ActiveWindow"),
      QStringLiteral("get Word.ActiveWindow.Selection"),
      QStringLiteral("get Word.ActiveWindow.Selection.Find"),
      QStringLiteral("call Word.ActiveWindow.Selection.Find.ClearFormatting"),
      QStringLiteral("get Word.ActiveWindow"),
      QStringLiteral("get Word.ActiveWindow.Selection"),
      QStringLiteral("get Word.ActiveWindow.Selection.Find"),
      QStringLiteral("put Word.ActiveWindow.Selection.Find.Text = \"&%1/&\"")
          .arg(QString::fromUtf8(marker)),
      QStringLiteral("get Word.ActiveWindow"),
      QStringLiteral("get Word.ActiveWindow.Selection"),
      QStringLiteral("get Word.ActiveWindow.Selection.Find"),
      QStringLiteral("get Word.ActiveWindow.Selection.Find.Execute")};
  const char* tail[] = {"Delete", "EndOf", "Paste"};
  // The three statements inside the If, each walking Word.ActiveWindow.Selection anew. They are
  // absent when the marker was not found.
  for (const char* m : tail) {
    if (!found) break;
    c.push_back(QStringLiteral("get Word.ActiveWindow"));
    c.push_back(QStringLiteral("get Word.ActiveWindow.Selection"));
    c.push_back(QStringLiteral("call Word.ActiveWindow.Selection.") + QString::fromUtf8(m));
  }
  // The last EndOf stands after End If, so it is made in both cases.
  c.push_back(QStringLiteral("get Word.ActiveWindow"));
  c.push_back(QStringLiteral("get Word.ActiveWindow.Selection"));
  c.push_back(QStringLiteral("call Word.ActiveWindow.Selection.EndOf"));
  return c;
}

TEST_F(GeneratedScripts, WordBuildPastesOnlyWhereTheMarkerIsFound) {
  const QString build =
      lines({"Function MakeRTFFile(param)"}) + findAndPaste("C:\\r\\t.rtf", "Буфер") +
      lines({"Word.ActiveDocument.SaveAs \"C:\\r\\out.docx\", 12, False, \"\", True, \"\", "
             "False, False, False, False, False",
             "Word.ActiveWindow.View.Type = 3", "Word.ActiveDocument.Close True", "Word.Quit True",
             "Set Word = Nothing", "end Function"});
  // Both outcomes of the search run the same script text, so the logs may differ only by the body
  // of the If.
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found);
    recorder::clear();
    // Must follow clear(), which forgets answers. With no answer set, Execute would give a further
    // recording object in place of a Boolean.
    recorder::setAnswer(QStringLiteral("Word.ActiveWindow.Selection.Find.Execute"),
                        Variant::boolean(found));
    run(build, QStringLiteral("MakeRTFFile"));
    std::vector<QString> want = findAndPasteCalls("C:\\r\\t.rtf", "Буфер", found);
    // Saving, switching the view and closing come after the If, so they are expected even when
    // nothing was pasted.
    for (const char* c :
         {"get Word.ActiveDocument",
          "call Word.ActiveDocument.SaveAs(\"C:\\r\\out.docx\", 12, False, \"\", True, \"\", "
          "False, False, False, False, False)",
          "get Word.ActiveWindow", "get Word.ActiveWindow.View",
          "put Word.ActiveWindow.View.Type = 3", "get Word.ActiveDocument",
          "call Word.ActiveDocument.Close(True)", "call Word.Quit(True)"})
      want.push_back(QString::fromUtf8(c));
    EXPECT_EQ(recorder::calls(), want);
  }
}

TEST_F(GeneratedScripts, WordAndExcelPaste) {
  // Takes the branch that pastes; the case without a marker is covered by the build script's test.
  recorder::setAnswer(QStringLiteral("Word.ActiveWindow.Selection.Find.Execute"),
                      Variant::boolean(true));
  run(lines({"Function PasteFromBufferWord(param)"}) + findAndPaste("C:\\r\\out.doc", "Рис1") +
          lines({"Word.ActiveDocument.SaveAs \"C:\\r\\out.doc\"", "Word.Visible = True",
                 "end Function"}),
      QStringLiteral("PasteFromBufferWord"));
  std::vector<QString> want = findAndPasteCalls("C:\\r\\out.doc", "Рис1", true);
  want.push_back(QStringLiteral("get Word.ActiveDocument"));
  want.push_back(QStringLiteral("call Word.ActiveDocument.SaveAs(\"C:\\r\\out.doc\")"));
  want.push_back(QStringLiteral("put Word.Visible = True"));
  EXPECT_EQ(recorder::calls(), want);

  recorder::clear();
  // The path carries no arguments although the script passes one to Find: answers are looked up by
  // member names alone. It is set after clear(), which also dropped the Word answer.
  recorder::setAnswer(QStringLiteral("Excel.Cells.Find.Activate"), Variant::boolean(true));
  run(lines({"Function PasteFromBufferExcel(param)",
             "Set Excel = CreateObject(\"Excel.Application\")",
             "Excel.Workbooks.Open \"C:\\r\\out.xls\"",
             "If Excel.Cells.Find (\"&Рис1/&\").Activate = True Then",
             "Excel.ActiveCell.FormulaR1C1 = \"\"", "Excel.ActiveSheet.Paste",
             "Excel.Range(\"A1\").Select", "End If", "Excel.ActiveWorkbook.Save",
             "Excel.Workbooks.Close", "Excel.Quit", "Set Excel = Nothing", "end Function"}),
      QStringLiteral("PasteFromBufferExcel"));
  // Arguments show just on the access that received them. Range("A1") is logged with its index,
  // while the Select made on its result reads "Excel.Range.Select".
  EXPECT_EQ(
      recorder::calls(),
      expected(
          {"get Excel.Workbooks", "call Excel.Workbooks.Open(\"C:\\r\\out.xls\")",
           "get Excel.Cells", "get Excel.Cells.Find(\"&Рис1/&\")", "get Excel.Cells.Find.Activate",
           "get Excel.ActiveCell", "put Excel.ActiveCell.FormulaR1C1 = \"\"",
           "get Excel.ActiveSheet", "call Excel.ActiveSheet.Paste", "get Excel.Range(\"A1\")",
           "call Excel.Range.Select", "get Excel.ActiveWorkbook", "call Excel.ActiveWorkbook.Save",
           "get Excel.Workbooks", "call Excel.Workbooks.Close", "call Excel.Quit"}));
}

// Checks the lifetime of created objects by counting them: overwriting the variable that holds one
// does not destroy it, while reset() does.
TEST_F(GeneratedScripts, CreatedObjectsLiveUntilResetAndAreBounded) {
  script::Engine engine;
  // The class name is in lower case here and registered as "Word.Application", so the lookup must
  // ignore case.
  ASSERT_EQ(engine.addCode(lines({"Function F(n)", "For i = 1 To n",
                                  "Set Word = CreateObject(\"word.application\")", "Next",
                                  "F = Word Is Nothing", "end Function"})),
            automation::S_OK);
  // The counter belongs to the module and spans tests, so the checks compare with this starting
  // value and not with zero.
  const int before = recorder::liveApplications();
  const Variant three = Variant::i4(3);
  Variant result;
  ASSERT_EQ(engine.run(QStringLiteral("F"), {&three, 1}, &result), automation::S_OK);
  EXPECT_EQ(result, Variant::boolean(false));
  // Three and not one: the loop assigned the same variable three times, yet the first two objects
  // are still alive.
  EXPECT_EQ(recorder::liveApplications(), before + 3);
  engine.reset();
  EXPECT_EQ(recorder::liveApplications(), before);

  // A script that creates objects in a loop stops at the bound instead of exhausting memory.
  ASSERT_EQ(
      engine.addCode(lines({"Sub Many(n)", "For i = 1 To n",
                            "Set x = CreateObject(\"Word.Application\")", "Next", "End Sub"})),
      automation::S_OK);
  // Ten more than the bound, so the loop is sure to reach the refusal before it would end by
  // itself.
  const Variant many = Variant::i4(static_cast<std::int32_t>(script::kMaxCreatedObjects) + 10);
  EXPECT_EQ(engine.run(QStringLiteral("Many"), {&many, 1}, nullptr),
            script::scriptErrorCode(script::kCannotCreateObject));
  EXPECT_EQ(engine.error().line, 3);
  // The refused creation leaves nothing behind, and objects made before the error stay until
  // reset().
  EXPECT_EQ(recorder::liveApplications(), before + static_cast<int>(script::kMaxCreatedObjects));
  engine.reset();
  EXPECT_EQ(recorder::liveApplications(), before);
}

}  // namespace
