/*
 * Hands one JSON value to the component behind a face: the record is checked, the value becomes
 * the argument its kind takes, and the outcome of calling "OperatorInput" decides between Done and
 * Refused.
 */
#include "web/operatorinput.h"

#include <cmath>

#include "automation/dispatchcall.h"
#include "project/common.h"
#include "project/session.h"
#include "web/pagesjson.h"

namespace web {

using automation::Variant;

InputResult applyOperatorInput(project::Session& session, int operatorRecord,
                               const QJsonValue& value) {
  // Has to come before record(): pageOfRecord checks the index, so an unknown number ends here.
  if (pageOfRecord(session, operatorRecord) < 0) return InputResult::NoSuchFace;
  const project::ComponentRecord& r = session.common().record(operatorRecord);
  const FaceKind kind = faceKindOf(r.progId);
  if (!acceptsInput(kind)) return InputResult::NotAnInput;
  Variant argument;
  switch (kind) {
    case FaceKind::Number:
      if (!value.isDouble() || !std::isfinite(value.toDouble())) return InputResult::BadValue;
      argument = Variant::r8(value.toDouble());
      break;
    case FaceKind::Text:
      if (!value.isString() || value.toString().size() > 4096) return InputResult::BadValue;
      argument = Variant::text(value.toString());
      break;
    // Only a button is left here, as acceptsInput let three kinds through; it sends 1 whatever
    // `value` holds.
    default:
      argument = Variant::i4(1);
      break;
  }
  automation::IDispatch* d = r.hasLiveControl() ? r.dispatch() : nullptr;
  automation::DISPID id = 0;
  if (!d || automation::failed(d->getIdOfName(QStringLiteral("OperatorInput"), &id)))
    return InputResult::NotAnInput;
  return automation::succeeded(automation::invokeMethod(d, id, {argument})) ? InputResult::Done
                                                                            : InputResult::Refused;
}

}  // namespace web
