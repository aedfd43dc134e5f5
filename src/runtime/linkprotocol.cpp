/*
 * Tells components about their links and supplies them with the data server's channels. A new link
 * is announced by direct dispatch calls to both ends and their twins, a removed one by posted
 * messages. A channel refresh pushes the server's whole list into one component through that
 * component's own methods, and a list of consumer windows lets one call refresh them all.
 */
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

// Null when the window is gone, belongs to no record, or its record has no dispatch; callers test
// for null before calling.
IDispatch* dispatchOfWindow(const CCommon& common, platform::HWND w) {
  if (!platform::isWindow(w)) return nullptr;
  const int r = common.findRecordByWindow(w);
  return common.isValidIndex(r) ? common.record(r).dispatch() : nullptr;
}

// 0 when the record has no twin control, which makes AnnounceLink leave out the twin's pairs.
platform::HWND twinWindow(const ComponentRecord& r) {
  return r.twinControl ? r.twinControl->window() : 0;
}

// One end of a link as its partner hears of it: the window, its dispatch, the contact, and
// whether it is a grid component (which hears of the partner's contact type as well).
struct PartnerEnd {
  platform::HWND window = 0;
  IDispatch* dispatch = nullptr;
  int contact = 0;
  bool grid = false;
  std::int32_t contactType = 0;
};

// Called four times per link (every twin pair) while a project loads: no allocation.
void callMethod(IDispatch* d, DISPID dispid, std::span<Variant> args) {
  Variant ignored;
  // The result is dropped, so a component that refuses the call does not keep the others from
  // hearing of the link.
  d->invoke(dispid, InvokeKind::Method, args, &ignored);
}

// Each side hears of the link from its own point of view: linking contact 2 of A to contact 5 of B
// sends (A, 2, B, 5) to A and (B, 5, A, 2) to B. If either dispatch is missing, neither side is
// told.
void pairCall(const PartnerEnd& a, const PartnerEnd& b) {
  if (!a.dispatch || !b.dispatch) return;
  const auto ha = static_cast<std::int32_t>(a.window), hb = static_cast<std::int32_t>(b.window);
  Variant toA[] = {Variant::i4(ha), Variant::i4(a.contact), Variant::i4(hb),
                   Variant::i4(b.contact)};
  callMethod(a.dispatch, dispid::connectionInfo, toA);
  Variant toB[] = {Variant::i4(hb), Variant::i4(b.contact), Variant::i4(ha),
                   Variant::i4(a.contact)};
  callMethod(b.dispatch, dispid::connectionInfo, toB);
  // Dispid numbers belong to each component's own interface, so this 1 is called on grids only. It
  // carries the partner's contact type, the grid's own contact and the partner's window.
  if (a.grid) {
    Variant type[] = {Variant::i4(b.contactType), Variant::i4(a.contact), Variant::i4(hb)};
    callMethod(a.dispatch, 1, type);
  }
  if (b.grid) {
    Variant type[] = {Variant::i4(a.contactType), Variant::i4(b.contact), Variant::i4(ha)};
    callMethod(b.dispatch, 1, type);
  }
}

// The ends of record r's contact: its own window and its twin's (the twin's may be 0).
std::pair<PartnerEnd, PartnerEnd> linkEnds(const CCommon& common, int r, int contact) {
  const ComponentRecord& rec = common.record(r);
  PartnerEnd own;
  own.contact = contact;
  own.grid = rec.progId == u"QOV.GridCtrl.1";
  own.contactType = contact >= 1 && contact <= 100 ? rec.contacts[contact - 1].type : 0;
  // Copied before the window and dispatch are set: the twin shares the contact, grid flag and
  // type, but gets a window of its own.
  PartnerEnd twin = own;
  own.window = rec.controlWindow();
  own.dispatch = dispatchOfWindow(common, own.window);
  twin.window = twinWindow(rec);
  twin.dispatch = dispatchOfWindow(common, twin.window);
  return {own, twin};
}

}  // namespace

void AnnounceLink(CCommon& common, int linkIndex) {
  if (!common.isValidIndex(linkIndex)) return;
  const project::LinkData& l = common.record(linkIndex).link;
  // The pending link still names its ends by window; find the records behind them.
  const int first = common.findRecordByWindow(l.firstWindow);
  const int second = common.findRecordByWindow(l.secondWindow);
  if (!common.isValidIndex(first) || !common.isValidIndex(second)) return;
  const auto [f0, f1] = linkEnds(common, first, l.firstContNum);
  const auto [s0, s1] = linkEnds(common, second, l.secondContNum);
  // The pairs hold references, so the four ends must live until the loop is over. With one twin
  // missing, two of the four pairs remain.
  const std::pair<const PartnerEnd&, const PartnerEnd&> pairs[] = {
      {f0, s0}, {f0, s1}, {f1, s1}, {f1, s0}};
  for (const auto& [a, b] : pairs)
    if (a.window && b.window) pairCall(a, b);
}

// Finds the ends by guid, where AnnounceLink goes by window. Guids and contact numbers are read
// from the link's record, so call this while the record is still in place.
void NotifyLinkRemoved(CCommon& common, int linkIndex) {
  if (!common.isValidIndex(linkIndex)) return;
  const ComponentRecord& link = common.record(linkIndex);
  const int f = common.findRecordByGuid(link.link.firstHostGuid);
  const int s = common.findRecordByGuid(link.link.secondHostGuid);
  const int ft = common.findTwin(f), st = common.findTwin(s);
  auto window = [&](int r) {
    return common.isValidIndex(r) ? common.record(r).controlWindow() : platform::HWND{0};
  };
  auto post = [&](int x, int y, int contact) {
    // A missing end or twin drops out here: a link between two records without twins posts two
    // messages, one with both twins eight.
    if (!common.isValidIndex(x) || !common.isValidIndex(y)) return;
    // The receiver gets its partner's window and its own contact number.
    platform::postMessage(window(x), platform::kMsgLinkRemoved, window(y), contact);
  };
  const int c1 = link.link.firstContNum, c2 = link.link.secondContNum;
  post(f, s, c1), post(f, st, c1), post(ft, s, c1), post(ft, st, c1);
  post(s, f, c2), post(st, f, c2), post(s, ft, c2), post(st, ft, c2);
}

// Tells the end that is left which partner window is gone, and at which of its own contacts. A
// link with both ends at the destroyed window posts nothing.
void NotifySurvivingEnd(CCommon& common, int linkIndex, platform::HWND destroyed) {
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

// Mode 1 adds the window without looking for duplicates, mode 0 removes every entry of it, and
// other modes change nothing.
void registerChannelConsumer(int mode, platform::HWND window) {
  auto& list = channelConsumers();
  if (mode == 1)
    list.push_back(window);
  else if (mode == 0)
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Empties the component's channel list, fills it one channel at a time, then applies it. A failure
// to clear or to add a channel ends the refresh before the apply step; without a data server the
// emptied list is applied.
void RefreshChannels(CCommon& common, platform::HWND window) {
  IDispatch* k = dispatchOfWindow(common, window);
  if (!k) return;
  if (failed(invokeMethod(k, dispid::removeAllChannels, {}))) return;
  if (hostServices() && hostServices()->dataServer()) {
    const int n = dataServerInt(7);
    // The device last sent. Neighbouring channels of one device send it once, but a device that
    // returns after another is sent again.
    std::int32_t triple[3] = {-1, -1, -1};
    for (int i = 0; i < n; ++i) {
      // The server fills this through the by-reference argument below; it stays 0 if nothing is
      // written.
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
      // The device is the upper half of the channel id: 0x00020005 gives 2.
      const std::int32_t device = channel >> 16;
      // Skips only the device call; the channel itself has already been sent.
      if (triple[0] == a && triple[1] == b && triple[2] == device) continue;
      triple[0] = a, triple[1] = b, triple[2] = device;
      // Unlike a failed fillChannels, a failure here only shows a message and the loop goes on.
      // The triple is stored before the call, so the next channels of the same device do not bring
      // the message up again.
      if (failed(invokeMethod(k, dispid::fillDevices,
                              {Variant::i4(a), Variant::i4(b), Variant::i4(device)}))) {
        platform::Guid clsid;
        QString progId;
        if (const int r = common.findRecordByWindow(window);
            common.isValidIndex(r) && common.record(r).control)
          clsid = common.record(r).control->classId();
        progId = classes::progIdFromClsid(clsid).value_or(QString());
        platform::messageBox(
            QStringLiteral("Вы используете устаревшую версию компонента ") + progId,
            QStringLiteral("Внимание!"));
      }
    }
  }
  invokeMethod(k, dispid::applyChannels, {});
}

void RefreshAllChannelConsumers(CCommon& common) {
  // Works on a copy, since a component may register or remove a consumer while it is being
  // refreshed, which would upset a loop over the list itself.
  const std::vector<platform::HWND> consumers = channelConsumers();
  for (platform::HWND w : consumers)
    if (platform::isWindow(w)) RefreshChannels(common, w);
}

}  // namespace runtime
