#pragma once
// The entry points every component module exports, by these names and with C linkage.

#include <QByteArray>
#include <QString>

#include "automation/control.h"
#include "automation/hresult.h"

#define STENDOR_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace automation {

using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const platform::Guid* clsid, IClassFactory** factory);
using DllCanUnloadNowFn = HRESULT (*)();
// ProgID, display name and two integers of the module's component; returns 0.
using GetCompInfoFn = HRESULT (*)(QString* progId, QString* name, int* first, int* second);
// Optional, exported as "ModuleIcon": the image (PNG bytes) the module carries for one of
// its classes; S_OK with the bytes, S_FALSE when it has none for that ProgID.
using ModuleIconFn = HRESULT (*)(const QString* progId, QByteArray* imageBytes);

// The file of the module that holds the given address (a module uses it to register itself).
QString moduleFileOf(const void* addressInModule);

}  // namespace automation
