#pragma once
// The peak resident memory of a program run as a child of a benchmark.

namespace bench {

// Runs argv[0] with `argv` and `envp`, its output dropped, and waits for it: its peak resident
// memory in KiB, or -1 when it did not start or did not exit cleanly. exec hands the caller's
// high-water mark on to the child, so a caller clears its own first (/proc/self/clear_refs).
double childPeakKiB(const char* const* argv, char* const* envp);

}  // namespace bench
