#pragma once
// The start passes: PostRunFromScada on every design twin whose QueOnRun is 3, then 2, then 1,
// after a load and at the end of running and stopping a project.

namespace project {

class ProjectHost;

// Each call is guarded by the host's component-call event (wait, reset, call, set).
void RunStartPasses(ProjectHost& host);

}  // namespace project
