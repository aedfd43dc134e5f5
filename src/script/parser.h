#pragma once
// Parses one script text into the program's tables.

#include "script/ast.h"
#include "script/scripterror.h"

namespace script {

// How deep blocks and expressions may nest in a text; deeper gives kNestingTooDeep.
inline constexpr int kMaxParseNesting = 100;

// Appends the text's procedures to program.procedures, the last of them being the text's
// top-level statements (*topLevel gets its index). On a syntax error the program is left as it
// was and error says what and where.
bool parseText(const QString& text, Program& program, NameTable& names, int* topLevel,
               ScriptError& error);

}  // namespace script
