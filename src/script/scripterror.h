#pragma once
// What a failed script reports: the code, the source, the description and the line, as the
// error object of a script control gives them.

#include <QString>

#include "automation/hresult.h"

namespace script {

// Error numbers of the VBScript language; the code a caller sees is kFacilityControl | number.
enum ErrorNumber : int {
  kInvalidCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStackSpace = 28,
  kObjectNotSet = 91,
  kObjectRequired = 424,
  kCannotCreateObject = 429,
  kMemberNotSupported = 438,
  kWrongArgumentCount = 450,
  kIllegalAssignment = 501,
  // Our own: a run that used up the steps it was given.
  kStepBudgetExhausted = 30000,

  kNestingTooDeep = 1001,
  kSyntaxError = 1002,
  kExpectedOpenParen = 1005,
  kExpectedCloseParen = 1006,
  kExpectedIdentifier = 1010,
  kExpectedEquals = 1011,
  kExpectedIf = 1012,
  kExpectedTo = 1013,
  kExpectedEnd = 1014,
  kExpectedFunction = 1015,
  kExpectedSub = 1016,
  kExpectedThen = 1017,
  kExpectedNext = 1020,
  kExpectedExpression = 1023,
  kExpectedStatement = 1024,
  kExpectedEndOfStatement = 1025,
  kInvalidNumber = 1031,
  kInvalidCharacter = 1032,
  kUnterminatedString = 1033,
  kInvalidExit = 1039,
  kNameRedefined = 1041,
};

inline constexpr std::uint32_t kFacilityControl = 0x800A0000u;

inline constexpr automation::HRESULT scriptErrorCode(int number) {
  return automation::hr(kFacilityControl | static_cast<std::uint32_t>(number));
}

inline const char* const kCompileErrorSource = "VBScript compilation error";
inline const char* const kRuntimeErrorSource = "VBScript runtime error";

struct ScriptError {
  automation::HRESULT code = automation::S_OK;
  QString source;  // empty when the failure is not the script's (an unknown function name)
  QString description;
  int line = 0;  // 1-based within the text that was added; 0 when no line applies

  bool isSet() const { return code != automation::S_OK; }
  // The language's error number for script errors, the code itself otherwise.
  int number() const {
    const auto u = static_cast<std::uint32_t>(code);
    return (u & 0xFFFF0000u) == kFacilityControl ? static_cast<int>(u & 0xFFFFu)
                                                 : static_cast<int>(code);
  }
};

}  // namespace script
