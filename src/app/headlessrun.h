#pragma once
// The headless modes (--convert, --run, --dump): a host without a window opens the file, does
// the mode's work and leaves what it prints in `output` (UTF-8).

#include <QByteArray>

#include "app/commandline.h"

namespace app {

// Headless programs need no display nor a session's runtime folder (Qt asks for one, and warns on
// stderr without it): the offscreen platform, and a private runtime folder when none is set.
void prepareHeadlessEnvironment();

// True when the command line asks for one of the headless modes.
bool isHeadlessMode(const CommandLine& cl);

// Runs the mode; the program's exit code (1: the host could not start or the file was not
// written).
int runHeadlessMode(const CommandLine& cl, QByteArray& output);

}  // namespace app
