#include "script/builtins.h"

#include <array>

#include "platform/messagebox.h"
#include "script/scripterror.h"
#include "script/scriptui.h"
#include "script/valueops.h"

namespace script {

namespace {

using automation::Variant;

enum class Fn { CStr, CInt, CDbl, Len, Mid, Replace, InputBox, MsgBox, CreateObject };

struct BuiltinInfo {
  const char* name;
  Fn fn;
  size_t minArgs, maxArgs;
  bool readsWholeText;  // the first argument's text is read through (parsed or searched)
  bool calculates;      // works on its arguments alone: no dialog, no object, no other code
};

constexpr std::array<BuiltinInfo, 9> kBuiltins = {{
    {"CStr", Fn::CStr, 1, 1, false, true},
    {"CInt", Fn::CInt, 1, 1, true, true},
    {"CDbl", Fn::CDbl, 1, 1, true, true},
    {"Len", Fn::Len, 1, 1, false, true},
    {"Mid", Fn::Mid, 2, 3, false, true},
    {"Replace", Fn::Replace, 3, 5, true, true},
    {"InputBox", Fn::InputBox, 1, 3, false, false},
    {"MsgBox", Fn::MsgBox, 1, 3, false, false},
    {"CreateObject", Fn::CreateObject, 1, 1, false, false},
}};

// An empty value becomes 0 without a conversion. Targets other than VT_I2 get that 0 as a real,
// which toInt then reads back as an integer.
int convert(const Variant& v, automation::VARTYPE to, Variant& out) {
  if (v.value().isEmpty() && to != automation::VT_BSTR) {
    out = to == automation::VT_I2 ? Variant::i2(0) : Variant::r8(0);
    return 0;
  }
  const automation::HRESULT h = v.changeType(to, out);
  return automation::failed(h) ? errorOfConversion(h) : 0;
}

int toInt(const Variant& v, std::int32_t& out) {
  Variant r;
  if (const int e = convert(v, automation::VT_I4, r)) return e;
  out = r.toInt();
  return 0;
}

int mid(std::span<const Variant> args, Variant& out) {
  QString s;
  std::int32_t start = 0, length = -1;
  if (const int e = toText(args[0], s)) return e;
  if (const int e = toInt(args[1], start)) return e;
  if (args.size() > 2)
    if (const int e = toInt(args[2], length)) return e;
  // Positions count from 1, so a start of 0 is an error. A length of -1 stands for the rest of the
  // text, but only when the argument was left out; a negative length given by the script is
  // refused.
  if (start < 1 || (args.size() > 2 && length < 0)) return kInvalidCall;
  // Mid("abcdef", 3, 2) takes two characters from offset 2, "cd". A start beyond the end gives an
  // empty text, not an error.
  out = Variant::text(start - 1 >= s.size() ? QString() : s.mid(start - 1, length));
  return 0;
}

// Replace(text, find, with[, start[, count]]): the text from start on, with up to count
// replacements (-1: all).
int replace(std::span<const Variant> args, Variant& out) {
  QString s, find, with;
  std::int32_t start = 1, count = -1;
  if (const int e = toText(args[0], s)) return e;
  if (const int e = toText(args[1], find)) return e;
  if (const int e = toText(args[2], with)) return e;
  if (args.size() > 3)
    if (const int e = toInt(args[3], start)) return e;
  if (args.size() > 4)
    if (const int e = toInt(args[4], count)) return e;
  if (start < 1 || count < -1) return kInvalidCall;
  // What lies before start is dropped from the result, not copied: Replace("abcabc", "b", "x", 3)
  // works on "cabc" and gives "caxc".
  const QString rest = start - 1 >= s.size() ? QString() : s.mid(start - 1);
  // An empty search text would be found at every position without moving from forward, so it must
  // not reach the loop.
  if (find.isEmpty() || count == 0) return out = Variant::text(rest), 0;
  QString result;
  qsizetype from = 0;
  for (std::int32_t done = 0; count < 0 || done < count; ++done) {
    // The search runs over the source text, not the result, so inserted text is never searched
    // again and replacing "a" with "aa" comes to an end.
    const qsizetype at = rest.indexOf(find, from);
    if (at < 0) break;
    // Checked before appending, so a script that multiplies its text gets an error before the
    // result passes the limit.
    if (result.size() + (at - from) + with.size() > kMaxTextLength) return kOutOfMemory;
    result += QStringView(rest).mid(from, at - from);
    result += with;
    from = at + find.size();
  }
  if (result.size() + (rest.size() - from) > kMaxTextLength) return kOutOfMemory;
  result += QStringView(rest).mid(from);
  out = Variant::text(result);
  return 0;
}

int inputBox(std::span<const Variant> args, BuiltinHost& host, Variant& out) {
  // Three texts match the most arguments the table allows; those left out stay empty.
  QString texts[3];
  for (size_t i = 0; i < args.size(); ++i)
    if (const int e = toText(args[i], texts[i])) return e;
  const std::optional<QString> answer = host.ui().inputBox(texts[0], texts[1], texts[2]);
  // Without an answer the result is an empty Variant, which differs from the empty text of a
  // confirmed but blank input.
  out = answer ? Variant::text(*answer) : Variant();
  return 0;
}

int msgBox(std::span<const Variant> args, BuiltinHost& host, Variant& out) {
  QString prompt, title;
  std::int32_t buttons = 0;
  if (const int e = toText(args[0], prompt)) return e;
  if (args.size() > 1)
    if (const int e = toInt(args[1], buttons)) return e;
  if (args.size() > 2)
    if (const int e = toText(args[2], title)) return e;
  out = Variant::i4(host.ui().msgBox(prompt, static_cast<unsigned>(buttons), title));
  return 0;
}

struct NamedConstant {
  const char* name;
  Variant value;
};

// Built once on the first call and kept until the program ends, so the references constantValue
// returns stay valid. As with the functions, the position is the index.
const std::array<NamedConstant, 12>& constants() {
  static const std::array<NamedConstant, 12> table = {{
      {"vbCrLf", Variant::text(QStringLiteral("\r\n"))},
      {"vbCr", Variant::text(QStringLiteral("\r"))},
      {"vbLf", Variant::text(QStringLiteral("\n"))},
      {"vbTab", Variant::text(QStringLiteral("\t"))},
      {"vbOKOnly", Variant::i4(platform::MB_OK)},
      {"vbOKCancel", Variant::i4(platform::MB_OKCANCEL)},
      {"vbYesNoCancel", Variant::i4(platform::MB_YESNOCANCEL)},
      {"vbYesNo", Variant::i4(platform::MB_YESNO)},
      {"vbOK", Variant::i4(platform::IDOK)},
      {"vbCancel", Variant::i4(platform::IDCANCEL)},
      {"vbYes", Variant::i4(platform::IDYES)},
      {"vbNo", Variant::i4(platform::IDNO)},
  }};
  return table;
}

}  // namespace

int builtinIndex(const QString& name) {
  for (size_t i = 0; i < kBuiltins.size(); ++i)
    if (name.compare(QLatin1String(kBuiltins[i].name), Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// The index must come from a successful builtinIndex; -1 would read outside the table. The same
// holds for the other functions that take an index.
const char* builtinName(int index) {
  return kBuiltins[static_cast<size_t>(index)].name;
}

bool builtinReadsWholeText(int index) {
  return kBuiltins[static_cast<size_t>(index)].readsWholeText;
}

bool builtinOnlyCalculates(int index) {
  return kBuiltins[static_cast<size_t>(index)].calculates;
}

bool builtinTakes(int index, size_t argCount) {
  const BuiltinInfo& b = kBuiltins[static_cast<size_t>(index)];
  return argCount >= b.minArgs && argCount <= b.maxArgs;
}

// The count must have passed builtinTakes before, because the arguments are read here without
// looking at how many there are.
int callBuiltin(int index, std::span<const Variant> args, BuiltinHost& host, Variant& out) {
  switch (kBuiltins[static_cast<size_t>(index)].fn) {
    case Fn::CStr: {
      QString s;
      if (const int e = toText(args[0], s)) return e;
      out = Variant::text(s);
      return 0;
    }
    case Fn::CInt:
      // The target is a 16-bit integer, so the result lies between -32768 and 32767.
      return convert(args[0], automation::VT_I2, out);
    case Fn::CDbl:
      return convert(args[0], automation::VT_R8, out);
    case Fn::Len: {
      QString s;
      if (const int e = toText(args[0], s)) return e;
      // Counts UTF-16 units, so a character outside the basic plane counts as two.
      out = Variant::i4(static_cast<std::int32_t>(s.size()));
      return 0;
    }
    case Fn::Mid:
      return mid(args, out);
    case Fn::Replace:
      return replace(args, out);
    case Fn::InputBox:
      return inputBox(args, host, out);
    case Fn::MsgBox:
      return msgBox(args, host, out);
    case Fn::CreateObject: {
      QString progId;
      if (const int e = toText(args[0], progId)) return e;
      return host.createObject(progId, out);
    }
  }
  return kInvalidCall;
}

int constantIndex(const QString& name) {
  const auto& table = constants();
  for (size_t i = 0; i < table.size(); ++i)
    if (name.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

const Variant& constantValue(int index) {
  return constants()[static_cast<size_t>(index)].value;
}

}  // namespace script
