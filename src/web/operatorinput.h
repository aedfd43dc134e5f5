#pragma once
// What a person does to a face in the browser reaches the component the way the desktop face's
// edit does: the component's "OperatorInput" member runs what its face runs on an edit (a click,
// a number, an entered text), on the operator twin, which tells its twin and sends from its
// contact while the project runs.

#include <QJsonValue>
#include <QString>

namespace project {
class Session;
}

namespace web {

enum class InputResult { Done, NoSuchFace, NotAnInput, BadValue, Refused };

// `value`: ignored for a button, a finite number for a number box, a text (at most 4 096
// characters) for a text input.
InputResult applyOperatorInput(project::Session& session, int operatorRecord,
                               const QJsonValue& value);

}  // namespace web
