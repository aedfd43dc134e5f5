#pragma once
// Splits a script text into tokens; comments and line continuations disappear here.

#include <vector>

#include "script/scripterror.h"
#include "script/token.h"

namespace script {

// False with error set (code, line) on a character or literal the language does not know.
bool tokenize(const QString& text, std::vector<Token>& tokens, ScriptError& error);

}  // namespace script
