#include "runtime/linkprotocol.h"

#include <algorithm>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "runtime/hostservices.h"

namespace runtime {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

namespace {

IDispatch* dispatchOfWindow(platform::HWND w) {
  if (!platform::isWindow(w)) return nullptr;
  CCommon& common = CCommon::instance();
  const int r = common.findRecordByWindow(w);
  return common.isValidIndex(r) ? common.record(r).dispatch() : nullptr;
}

platform::HWND twinWindow(const ComponentRecord& r) {
  return r.twinControl ? r.twinControl->window() : 0;
}

void pairCall(int firstRecord, platform::HWND w1, int a, int secondRecord, platform::HWND w2,
              int b) {
  CCommon& common = CCommon::instance();
  IDispatch* d1 = dispatchOfWindow(w1);
  IDispatch* d2 = dispatchOfWindow(w2);
  if (!d1 || !d2) return;
  const auto h1 = static_cast<std::int32_t>(w1), h2 = static_cast<std::int32_t>(w2);
  invokeMethod(d1, dispid::connectionInfo,
               {Variant::i4(h1), Variant::i4(a), Variant::i4(h2), Variant::i4(b)});
  invokeMethod(d2, dispid::connectionInfo,
               {Variant::i4(h2), Variant::i4(b), Variant::i4(h1), Variant::i4(a)});
  // Grid components hear of the partner's contact type as well.
  auto typeOf = [&](int record, int contact) {
    return common.isValidIndex(record) && contact >= 1 && contact <= 100
               ? common.record(record).contacts[contact - 1].type
               : 0;
  };
  if (common.isValidIndex(firstRecord) && common.record(firstRecord).progId == u"QOV.GridCtrl.1")
    invokeMethod(d1, 1, {Variant::i4(typeOf(secondRecord, b)), Variant::i4(a), Variant::i4(h2)});
  if (common.isValidIndex(secondRecord) && common.record(secondRecord).progId == u"QOV.GridCtrl.1")
    invokeMethod(d2, 1, {Variant::i4(typeOf(firstRecord, a)), Variant::i4(b), Variant::i4(h1)});
}

}  // namespace

void AnnounceLink(int linkIndex) {
  CCommon& common = CCommon::instance();
  if (!common.isValidIndex(linkIndex)) return;
  const project::LinkData& l = common.record(linkIndex).link;
  // The pending link still names its ends by window; find the records behind them.
  const int first = common.findRecordByWindow(l.firstWindow);
  const int second = common.findRecordByWindow(l.secondWindow);
  if (!common.isValidIndex(first) || !common.isValidIndex(second)) return;
  const int c1 = l.firstContNum, c2 = l.secondContNum;
  const platform::HWND f0 = common.record(first).controlWindow(),
                       f1 = twinWindow(common.record(first));
  const platform::HWND s0 = common.record(second).controlWindow(),
                       s1 = twinWindow(common.record(second));
  const std::pair<platform::HWND, platform::HWND> pairs[] = {
      {f0, s0}, {f0, s1}, {f1, s1}, {f1, s0}};
  for (const auto& [w1, w2] : pairs)
    if (w1 && w2) pairCall(first, w1, c1, second, w2, c2);
}

void NotifyLinkRemoved(int linkIndex) {
  CCommon& common = CCommon::instance();
  if (!common.isValidIndex(linkIndex)) return;
  const ComponentRecord& link = common.record(linkIndex);
  const int f = common.findRecordByGuid(link.link.firstHostGuid);
  const int s = common.findRecordByGuid(link.link.secondHostGuid);
  const int ft = common.findTwin(f), st = common.findTwin(s);
  auto window = [&](int r) {
    return common.isValidIndex(r) ? common.record(r).controlWindow() : platform::HWND{0};
  };
  auto post = [&](int x, int y, int contact) {
    if (!common.isValidIndex(x) || !common.isValidIndex(y)) return;
    platform::postMessage(window(x), platform::kMsgLinkRemoved, window(y), contact);
  };
  const int c1 = link.link.firstContNum, c2 = link.link.secondContNum;
  post(f, s, c1), post(f, st, c1), post(ft, s, c1), post(ft, st, c1);
  post(s, f, c2), post(st, f, c2), post(s, ft, c2), post(st, ft, c2);
}

void NotifySurvivingEnd(int linkIndex, platform::HWND destroyed) {
  CCommon& common = CCommon::instance();
  if (!common.isValidIndex(linkIndex)) return;
  const project::LinkData& l = common.record(linkIndex).link;
  if (l.secondWindow == destroyed && l.firstWindow != destroyed)
    platform::postMessage(l.firstWindow, platform::kMsgLinkRemoved, destroyed, l.firstContNum);
  if (l.firstWindow == destroyed && l.secondWindow != destroyed)
    platform::postMessage(l.secondWindow, platform::kMsgLinkRemoved, destroyed, l.secondContNum);
}

std::vector<platform::HWND>& channelConsumers() {
  static std::vector<platform::HWND> consumers;
  return consumers;
}

void registerChannelConsumer(int mode, platform::HWND window) {
  auto& list = channelConsumers();
  if (mode == 1)
    list.push_back(window);
  else if (mode == 0)
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void RefreshChannels(platform::HWND window) {
  IDispatch* k = dispatchOfWindow(window);
  if (!k) return;
  if (failed(invokeMethod(k, dispid::removeAllChannels, {}))) return;
  if (hostServices() && hostServices()->dataServer()) {
    const int n = dataServerInt(7);
    std::int32_t triple[3] = {-1, -1, -1};
    for (int i = 0; i < n; ++i) {
      Variant id = Variant::i4(0);
      {
        std::vector<Variant> args{Variant::i4(i), Variant::byRef(id)};
        Variant r;
        if (IDispatch* srv = hostServices()->dataServer()) invokeMethod(srv, 63, args, &r);
      }
      const std::int32_t channel = id.toInt();
      const QString name = dataServerText(9, {Variant::i4(i)});
      const float first = dataServerReal(4, {Variant::i4(i)});
      const QString second = dataServerText(10, {Variant::i4(i)});
      const float secondValue = dataServerReal(13, {Variant::i4(i)});
      const std::int32_t channelInt = dataServerInt(95, {Variant::i4(i)});
      if (failed(invokeMethod(
              k, dispid::fillChannels,
              {Variant::i4(channel), Variant::text(name), Variant::text(second), Variant::r4(first),
               Variant::r4(secondValue), Variant::i4(channelInt)})))
        return;
      const std::int32_t a = dataServerInt(24, {Variant::i4(i)}),
                         b = dataServerInt(25, {Variant::i4(i)});
      const std::int32_t device = channel >> 16;
      if (triple[0] == a && triple[1] == b && triple[2] == device) continue;
      triple[0] = a, triple[1] = b, triple[2] = device;
      if (failed(invokeMethod(k, dispid::fillDevices,
                              {Variant::i4(a), Variant::i4(b), Variant::i4(device)}))) {
        platform::Guid clsid;
        QString progId;
        if (const int r = CCommon::instance().findRecordByWindow(window);
            CCommon::instance().isValidIndex(r) && CCommon::instance().record(r).control)
          clsid = CCommon::instance().record(r).control->classId();
        progId = classes::progIdFromClsid(clsid).value_or(QString());
        platform::messageBox(
            QStringLiteral("Вы используете устаревшую версию компонента ") + progId,
            QStringLiteral("Внимание!"));
      }
    }
  }
  invokeMethod(k, dispid::applyChannels, {});
}

void RefreshAllChannelConsumers() {
  const std::vector<platform::HWND> consumers = channelConsumers();
  for (platform::HWND w : consumers)
    if (platform::isWindow(w)) RefreshChannels(w);
}

}  // namespace runtime
