#pragma once
// What a run does with the host's contact settings: the components with an input to record or to
// check report their values (as watched components do), and every value at an input with alarm
// limits goes through its level evaluator into the session's alarms, one alarm per level set.
// Recording itself is the history feed's: it takes the values at contacts set to record.

namespace project {
class Session;
class ComponentRecord;
}  // namespace project

namespace runtime {

// User-interface thread: at the run command, and at the stop (a second start restarts).
void startContactMonitor(project::Session& session);
void stopContactMonitor();

}  // namespace runtime
