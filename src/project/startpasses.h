#pragma once
// The start passes: PostRunFromScada on every design twin whose QueOnRun is 3, then 2, then 1,
// after a load and at the end of running and stopping a project.

namespace project {

class Session;

// Every call is made on the user-interface thread, one after the other.
void RunStartPasses(Session& session);

}  // namespace project
