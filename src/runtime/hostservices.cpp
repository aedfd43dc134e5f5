/*
 * Keeps the installed host pointer and sends data-server calls through it, so that a missing host,
 * a missing server and a failed call end in the same fallback value.
 */
#include "runtime/hostservices.h"

#include "automation/dispatchcall.h"

namespace runtime {

using namespace automation;

namespace {
// Not owned: the installer keeps the object alive until it installs another or null.
HostServices* g_services = nullptr;

// When this returns false, the callers ignore the result and use their fallback.
bool call(int dispid, std::initializer_list<Variant> args, Variant& result) {
  IDispatch* srv = g_services ? g_services->dataServer() : nullptr;
  return srv && succeeded(invokeMethod(srv, dispid, args, &result));
}
}  // namespace

void setHostServices(HostServices* services) {
  g_services = services;
}
HostServices* hostServices() {
  return g_services;
}

std::int32_t dataServerInt(int dispid, std::initializer_list<Variant> args) {
  Variant r;
  return call(dispid, args, r) ? r.toInt() : -101;
}

float dataServerReal(int dispid, std::initializer_list<Variant> args) {
  Variant r;
  return call(dispid, args, r) ? static_cast<float>(r.toDouble()) : -101.0f;
}

QString dataServerText(int dispid, std::initializer_list<Variant> args) {
  Variant r;
  return call(dispid, args, r) ? r.toText() : QString();
}

}  // namespace runtime
