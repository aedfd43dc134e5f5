// The engine on its own: expressions, control flow, and syntax and runtime errors with their
// numbers and lines.

#include <gtest/gtest.h>

#include "script/engine.h"

namespace {

using automation::Variant;

// Runs F(p) of code; the engine is returned for its error.
automation::HRESULT runF(script::Engine& engine, const QString& code, const Variant& p,
                         Variant* result = nullptr) {
  const automation::HRESULT added = engine.addCode(code);
  // A syntax error is returned as it is and F is not run, so the engine's error still describes
  // the failed addCode.
  if (automation::failed(added)) return added;
  return engine.run(QStringLiteral("F"), {&p, 1}, result);
}

struct ExpressionCase {
  const char* expression;
  Variant expected;
};

TEST(ScriptEngine, ExpressionsFollowTheLanguage) {
  // Some rows pin down less obvious rules. The power binds tighter than the minus, so -2 ^ 2 is
  // -4. An integer sum past 2147483647 becomes a double. CInt rounds halves to the even neighbour:
  // 2.5 gives 2 and 3.5 gives 4, together 6. A number sorts before a text that is no number. Mid
  // beyond the end gives an empty text. Replace with start 3 drops the first two characters, so
  // "a-b-c" becomes "b-c" and then "bc".
  const ExpressionCase cases[] = {
      {"1 + 2 * 3", Variant::i4(7)},
      {"-2 ^ 2", Variant::r8(-4)},
      {"7 \\ 2 + 7 Mod 3", Variant::i4(4)},
      {"7 / 2", Variant::r8(3.5)},
      {"2147483647 + 1", Variant::r8(2147483648.0)},
      {"\"a\" & 1 & True", Variant::text(QStringLiteral("a1True"))},
      {"\"He said \"\"hi\"\"\"", Variant::text(QStringLiteral("He said \"hi\""))},
      {"\"a\" + \"b\"", Variant::text(QStringLiteral("ab"))},
      {"\"10\" + 5", Variant::r8(15)},
      {"1 < 2 AND Not (3 = 4)", Variant::boolean(true)},
      {"\"abc\" = \"ABC\" or FALSE", Variant::boolean(false)},
      {"2 < \"x\"", Variant::boolean(true)},
      {"&HFF Or 256", Variant::i4(511)},
      {"CInt(2.5) + CInt(3.5)", Variant::i4(6)},
      {"cstr(1.5) & CStr(Empty)", Variant::text(QStringLiteral("1.5"))},
      // A cancelled InputBox gives Empty: it still passes the scripts' "x = \"\"" checks.
      {"Empty = \"\" And Not (\"\" <> Empty) And Len(Empty) = 0", Variant::boolean(true)},
      {"CDbl(\"2.25\")", Variant::r8(2.25)},
      {"Len(\"Текст\") + LEN(12)", Variant::i4(7)},
      {"Mid(\"abcdef\", 2, 3) & Mid(\"abc\", 2) & Mid(\"abc\", 9)",
       Variant::text(QStringLiteral("bcdbc"))},
      {"Replace(\"a-b-c\", \"-\", \"+\") & Replace(\"a-b-c\", \"-\", \"\", 3, 1)",
       Variant::text(QStringLiteral("a+b+cbc"))},
      {"p & vbTab", Variant::text(QStringLiteral("arg\t"))},
  };
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE(c.expression);
    script::Engine engine;
    Variant result;
    ASSERT_EQ(runF(engine,
                   QStringLiteral("Function F(p)\nF = %1\nEnd Function\n")
                       .arg(QString::fromUtf8(c.expression)),
                   Variant::text(QStringLiteral("arg")), &result),
              automation::S_OK)
        << engine.error().description.toStdString();
    // The type is checked separately, so a double 4 does not pass where an integer 4 is due.
    EXPECT_EQ(result.type(), c.expected.type());
    EXPECT_EQ(result, c.expected) << result.toText().toStdString();
  }
}

TEST(ScriptEngine, ControlFlowAndProcedures) {
  script::Engine engine;
  // With n = 7 the first loop visits 7, 5, 3 and 1, which gives "7", "5", "t" and "o". The second
  // loop leaves at 3, having added 1 and 2 to the 100 in total. Twice(5) adds 10 more, making 113,
  // so "!" is appended. Add and F must therefore share the total declared at the top level.
  ASSERT_EQ(engine.addCode(
                QStringLiteral("Dim total\n"
                               "total = 100\n"
                               "Sub Add(n) : total = total + n : End Sub\n"
                               "Function Twice(x)\n  Twice = x * 2\nEnd Function\n"
                               "Function F(n)\n"
                               "  For i = n To 1 Step -2 ' counts down\n"
                               "    If i = 3 Then\n      F = F & \"t\"\n"
                               "    ElseIf i > 3 Then\n      F = F & i\n"
                               "    Else\n      F = F & \"o\"\n    End If\n"
                               "  Next\n"
                               "  For j = 1 To 10\n    If j = 3 Then Exit For\n    Add j\n  Next\n"
                               "  Call Add(Twice(_\n 5))\n"
                               "  If total = 113 Then F = F & \"!\" Else F = F & \"?\"\n"
                               "End Function\n")),
            automation::S_OK)
      << engine.error().description.toStdString();
  const Variant n = Variant::i4(7);
  Variant result;
  // The function is declared as F and called as "f": procedure names ignore case for the caller
  // too.
  ASSERT_EQ(engine.run(QStringLiteral("f"), {&n, 1}, &result), automation::S_OK)
      << engine.error().description.toStdString();
  EXPECT_EQ(result.toText(), QStringLiteral("75to!"));
}

// Lines count from one within the text that was passed in.
struct ErrorCase {
  const char* code;
  int number;
  int line;
};

TEST(ScriptEngine, SyntaxErrorsAtAddCodeKeepNothing) {
  const ErrorCase cases[] = {
      {"x = \"abc\n", script::kUnterminatedString, 1},
      {"x = 1\ny = (2\n", script::kExpectedCloseParen, 2},
      {"If x Then\ny = 1\n", script::kExpectedEnd, 3},
      {"Function F()\nx = 1\nEnd Sub\n", script::kExpectedFunction, 3},
      {"For i = 1 10\nNext\n", script::kExpectedTo, 1},
      {"x = 1 2\n", script::kExpectedEndOfStatement, 1},
      {"x = 1 # 2\n", script::kInvalidCharacter, 1},
      {"Sub F\nEnd Sub\n\nsub f\nEnd Sub\n", script::kNameRedefined, 4},
      {"Sub F\nExit Function\nEnd Sub\n", script::kInvalidExit, 2},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.code);
    script::Engine engine;
    ASSERT_EQ(engine.addCode(QStringLiteral("Function G(p)\nG = 1\nEnd Function\n")),
              automation::S_OK);
    EXPECT_EQ(engine.addCode(QString::fromUtf8(c.code)), script::scriptErrorCode(c.number));
    EXPECT_EQ(engine.error().number(), c.number);
    EXPECT_EQ(engine.error().line, c.line);
    EXPECT_EQ(engine.error().source, QLatin1String(script::kCompileErrorSource));
    // The failed text defined nothing; what was added before still runs.
    const Variant p{};
    EXPECT_EQ(engine.run(QStringLiteral("F"), {&p, 1}, nullptr), automation::DISP_E_UNKNOWNNAME);
    EXPECT_TRUE(engine.error().source.isEmpty());
    EXPECT_EQ(engine.run(QStringLiteral("G"), {&p, 1}, nullptr), automation::S_OK);
  }
  // Nesting deeper than the bound is an error, not a stack overflow.
  script::Engine engine;
  const QString deep = QStringLiteral("x = ") + QString(5000, u'(') + u'1' + QString(5000, u')');
  EXPECT_EQ(engine.addCode(deep), script::scriptErrorCode(script::kNestingTooDeep));
  QString blocks;
  for (int i = 0; i < 5000; ++i) blocks += QStringLiteral("If 1 Then\n");
  EXPECT_EQ(engine.addCode(blocks), script::scriptErrorCode(script::kNestingTooDeep));
}

// A text grown in place where nothing can change it meanwhile, and by the general path where
// something can: the same results either way.
TEST(ScriptEngine, TextsBuiltFromThemselvesKeepTheLanguagesOrder) {
  const struct {
    const char* body;
    const char* result;
  } cases[] = {
      {"s = \"\"\nFor i = 1 To 4\ns = s & i & \",\"\nNext\nF = s", "1,2,3,4,"},
      {"s = \"ab\"\ns = s & s & s\nF = s", "ababab"},
      {"s = \"a\"\nn = Null\ns = s & n & 1.5 & True\nF = s", "a1.5True"},
      {"s = 1\ns = s & 2 & 3\nF = s", "123"},
      // The call changes s after s was read for the concatenation, also inside an operand.
      {"s = \"old\"\ns = s & Change()\nF = s", "oldnew"},
      {"s = \"old\"\ns = s & (1 & Change())\nF = s", "old1new"},
      {"s = \"old\"\ns = s & Mid(Change(), 2)\nF = s", "oldew"},
      // Operands that only calculate, each turned into text in order.
      {"s = \"\"\nFor i = 1 To 12\ns = s & (i Mod 10)\nNext\nF = s", "123456789012"},
      {"s = \"x\"\ns = s & Len(s) & Mid(s, 1, 1) & -2 & (1 < 2) & vbTab\nF = s", "x1x-2True\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    script::Engine engine;
    const QString code = QStringLiteral(
                             "Dim s\nFunction Change()\ns = \"lost\"\n"
                             "Change = \"new\"\nEnd Function\n"
                             "Function F(p)\n%1\nEnd Function\n")
                             .arg(QString::fromUtf8(c.body));
    Variant result;
    ASSERT_EQ(runF(engine, code, Variant(), &result), automation::S_OK)
        << engine.error().description.toStdString();
    EXPECT_EQ(result.toText(), QString::fromUtf8(c.result));
  }
}

struct TextWorkCase {
  const char* body;
  // The text starts as the single character "x", so 17 doublings make 131,072 characters and 3
  // make 8.
  int doublings;  // the text s has 2^doublings characters
  bool completes;
};

// Copying or reading through a long text costs steps by its length, so a loop over such work
// runs out of steps at once instead of taking far longer than its steps say; taking a piece of
// a long text and working with short ones costs nothing more.
TEST(ScriptEngine, WorkOnLongTextsCountsAgainstTheStepBudget) {
  const TextWorkCase cases[] = {
      {"t = s & \"o\"", 17, false},
      {"t = \"a\" : t = t & s", 17, false},
      {"t = Replace(s, \"y\", \"z\")", 17, false},
      {"t = Mid(s, 2)", 17, false},
      {"t = s & \"o\"", 3, true},
      {"t = Mid(s, i, 1) & \"o\"", 17, true},
  };
  constexpr int kTurns = 20'000;
  for (const TextWorkCase& c : cases) {
    SCOPED_TRACE(c.body);
    script::Engine engine;
    engine.setStepBudget(100'000);
    const QString code = QStringLiteral(
                             "Dim n\nFunction Turns(p)\nTurns = n\nEnd Function\n"
                             "Function F(p)\ns = p\nFor k = 1 To %1\ns = s & s\nNext\n"
                             "For i = 1 To %2\n%3\nn = n + 1\nNext\nEnd Function\n")
                             .arg(c.doublings)
                             .arg(kTurns)
                             .arg(QString::fromUtf8(c.body));
    const automation::HRESULT ran = runF(engine, code, Variant::text(QStringLiteral("x")));
    Variant turns;
    const Variant none{};
    ASSERT_EQ(engine.run(QStringLiteral("Turns"), {&none, 1}, &turns), automation::S_OK);
    if (c.completes) {
      EXPECT_EQ(ran, automation::S_OK) << engine.error().description.toStdString();
      EXPECT_EQ(turns.toInt(), kTurns);
    } else {
      EXPECT_EQ(ran, script::scriptErrorCode(script::kStepBudgetExhausted));
      EXPECT_LT(turns.toInt(), 1000);
    }
  }
}

// A text that doubles in a loop stops at the text bound, with the budget to get there; a text
// of millions of characters built a piece at a time stays below it.
TEST(ScriptEngine, TextsGrowToTheirBoundAndNoFurther) {
  script::Engine engine;
  engine.setStepBudget(10'000'000);
  EXPECT_EQ(runF(engine,
                 QStringLiteral(
                     "Function F(p)\nF = \"ab\"\nFor i = 1 To 40\nF = F & F\nNext\nEnd Function\n"),
                 Variant()),
            script::scriptErrorCode(script::kOutOfMemory));
  EXPECT_EQ(engine.error().line, 4);
  script::Engine builder;
  builder.setStepBudget(10'000'000);
  Variant length;
  ASSERT_EQ(runF(builder,
                 QStringLiteral("Function F(p)\ns = \"\"\nFor i = 1 To 400000\ns = s & i & \",\"\n"
                                "Next\nF = Len(s)\nEnd Function\n"),
                 Variant(), &length),
            automation::S_OK)
      << builder.error().description.toStdString();
  EXPECT_EQ(length.toInt(), 2'688'895);
}

TEST(ScriptEngine, RuntimeErrorsCarryNumberAndLine) {
  const ErrorCase cases[] = {
      {"Function F(p)\nx = 1\nF = x / 0\nEnd Function\n", script::kDivisionByZero, 3},
      {"Function F(p)\nSet o = CreateObject(\"No.Such.1\")\nEnd Function\n",
       script::kCannotCreateObject, 2},
      {"Function F(p)\nF = p.Name\nEnd Function\n", script::kObjectRequired, 2},
      {"Function F(p)\nSet o = Nothing\no.Name = 1\nEnd Function\n", script::kObjectNotSet, 3},
      {"Function F(p)\nF = Mid(p, 0)\nEnd Function\n", script::kInvalidCall, 2},
      {"Function F(p)\nF = Mid(p)\nEnd Function\n", script::kWrongArgumentCount, 2},
      {"Function F(p)\nUndefinedSub 1\nEnd Function\n", script::kTypeMismatch, 2},
      {"Function F(p)\nF = \"x\" * 2\nEnd Function\n", script::kTypeMismatch, 2},
      {"Function F(p)\nCStr = 1\nEnd Function\n", script::kIllegalAssignment, 2},
      // Endless recursion and an endless loop end in errors.
      {"Function F(p)\nF = F(p)\nEnd Function\n", script::kOutOfStackSpace, 2},
      {"Function F(p)\n\nFor i = 1 To 2 Step 0\nNext\nEnd Function\n", script::kStepBudgetExhausted,
       3},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.code);
    script::Engine engine;
    engine.setStepBudget(100'000);
    const Variant p = Variant::text(QStringLiteral("text"));
    EXPECT_EQ(runF(engine, QString::fromUtf8(c.code), p), script::scriptErrorCode(c.number))
        << engine.error().description.toStdString();
    EXPECT_EQ(engine.error().line, c.line);
    EXPECT_EQ(engine.error().source, QLatin1String(script::kRuntimeErrorSource));
    EXPECT_FALSE(engine.isRunning());
  }
  // The wrong number of arguments from the caller is the script's error too.
  script::Engine engine;
  ASSERT_EQ(engine.addCode(QStringLiteral("Function F(a, b)\nEnd Function\n")), automation::S_OK);
  const Variant one{};
  EXPECT_EQ(engine.run(QStringLiteral("F"), {&one, 1}, nullptr),
            script::scriptErrorCode(script::kWrongArgumentCount));
}

}  // namespace
