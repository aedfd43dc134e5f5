#pragma once
// The functions and constants every script knows without declaring them.

#include <QString>
#include <span>

#include "automation/variant.h"

namespace script {

class ScriptUi;

// What the functions need from the engine that runs them.
class BuiltinHost {
 public:
  virtual ScriptUi& ui() = 0;
  // 0 and the new object's dispatch value, or the error number.
  virtual int createObject(const QString& progId, automation::Variant& out) = 0;

 protected:
  ~BuiltinHost() = default;
};

// The index of the function of that name (any case), or -1.
int builtinIndex(const QString& name);
const char* builtinName(int index);
bool builtinTakes(int index, size_t argCount);
// Whether the function's work grows with the length of its first argument's text (a conversion
// or a search reads all of it), not only with the length of what it gives back.
bool builtinReadsWholeText(int index);
// Whether a built-in works on its arguments alone, so calling it cannot run any script code.
bool builtinOnlyCalculates(int index);
// 0 and the result, or the error number.
int callBuiltin(int index, std::span<const automation::Variant> args, BuiltinHost& host,
                automation::Variant& out);

// The index of the constant of that name (vbCrLf, vbOK, ...), or -1.
int constantIndex(const QString& name);
const automation::Variant& constantValue(int index);

}  // namespace script
