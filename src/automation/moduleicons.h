#pragma once
// The icons component modules carry for their classes (the "ModuleIcon" entry point), asked once
// per ProgID and kept for the life of the process.

#include <QByteArray>
#include <QString>

#include "platform/guid.h"

namespace automation::classes {

// The image bytes (PNG) the module of the class carries for the ProgID; empty when the class has
// no module file, the module exports no "ModuleIcon" or has no icon for it.
QByteArray moduleIcon(const platform::Guid& clsid, const QString& progId);

}  // namespace automation::classes
