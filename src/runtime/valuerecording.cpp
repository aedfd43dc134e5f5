#include "runtime/valuerecording.h"

namespace runtime {
namespace {
ValueRecording& recordingHook() {
  static ValueRecording f;
  return f;
}
}  // namespace

void setValueRecording(ValueRecording recording) {
  recordingHook() = std::move(recording);
}

void recordContactValue(const project::ComponentRecord& record, int contact,
                        automation::DISPID kind, const automation::Variant& value) {
  // Arrays (164) report a count and a buffer reference, not a value of the contact's own.
  if (kind < 161 || kind > 163 || contact < 1 || contact > 100) return;
  if (recordingHook()) recordingHook()(record, contact, kind, value);
}

}  // namespace runtime
