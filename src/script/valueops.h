#pragma once
// The operators of the language on automation values. Each returns 0 or the error number.

#include <QString>

#include "automation/variant.h"
#include "script/ast.h"

namespace script {

// The longest text a script may build (in UTF-16 units, 128 MB): doubling a text in a loop must
// end in an error, not in exhausted memory, while a report's text of millions of values fits.
inline constexpr qsizetype kMaxTextLength = qsizetype(1) << 26;

int applyBinary(Op op, const automation::Variant& a, const automation::Variant& b,
                automation::Variant& out);
int applyUnary(Op op, const automation::Variant& a, automation::Variant& out);

// The truth of an If condition.
int toCondition(const automation::Variant& v, bool& out);
// Text as CStr gives it; Empty is "".
int toText(const automation::Variant& v, QString& out);
// The error number of a failed conversion code.
int errorOfConversion(automation::HRESULT h);

}  // namespace script
