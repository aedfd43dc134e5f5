#pragma once
// One component twin, group box or connection link of the project.

#include <QString>
#include <cstdint>
#include <memory>

#include "automation/controlsite.h"
#include "platform/guid.h"
#include "platform/wintypes.h"
#include "project/contactsettings.h"
#include "project/contactslot.h"
#include "project/geometrylimits.h"
#include "project/linkdata.h"

namespace project {

class PageView;
class CCommon;
struct XmlElement;

inline constexpr const char* kLinkProgId = "QOV.QovConnLink.1";
inline constexpr const char* kGroupBoxProgId = "GroupBox";
inline constexpr const char* kDeletedGroupBoxProgId = "DeletedGroupBox";
// The colour the group-box command gives a new group box (0x3CDCDC).
inline constexpr std::uint32_t kDefaultGroupColour = 3988700;

struct IntRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Saturated: a rectangle from hostile values still has a defined size.
  std::int32_t width() const { return saturatedInt(std::int64_t{right} - left); }
  std::int32_t height() const { return saturatedInt(std::int64_t{bottom} - top); }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// Fields follow the record layout the views, the renderer and the file code agree on. GUID, unique
// id and the displayed rectangle are changed only through CCommon, which keeps the lookup and
// spatial indexes in step.
class ComponentRecord {
 public:
  // The hosting window object of the component's control; null for group boxes and links.
  std::unique_ptr<automation::ControlSite> control;
  // Design twin: the operator twin's control (not owned).
  automation::ControlSite* twinControl = nullptr;
  // The page view hosting the control; for links the design view they were drawn in.
  PageView* hostView = nullptr;
  // The design view's spatial index walks the whole table reading these when it is rebuilt:
  // they share the record's first cache line with the host view and the displayed rectangle.
  std::uint8_t selected = 0;
  std::uint8_t isDebug = 0;
  std::uint8_t isOperatorView = 0;
  std::uint8_t labelVisible = 1;  // always !isOperatorView
  std::uint8_t wide = 0;          // design blocks: wide (180) or narrow (62)
  std::uint8_t isLink = 0;        // set and cleared only by CCommon, which counts the links
  std::uint8_t isVertical = 0;
  // Who besides the watch (isDebug) wants the control to report its values: bits the runtime's
  // reportingwanted keeps, never saved.
  std::uint8_t reportWanters = 0;
  std::int32_t viewField = 0;

 private:
  // Set through CCommon::setSavedRect, which tells the views' spatial indexes.
  IntRect m_savedRect;

 public:
  std::shared_ptr<void> viewBlock;  // private to the page views
  IntRect rect;                     // in the host view's coordinates (design: y up)
  IntRect moveRect3, moveRect4;     // move bookkeeping of the page views
  QString progId;
  LinkData link;
  std::int32_t rendererFields[6] = {0, 0, 0, 0, 0, 0};
  QString caption;
  std::int32_t viewField2 = 0;
  std::int32_t sortIndex = 0;
  std::int32_t runQueue = 0;
  std::uint32_t linkColor = 0;
  std::uint32_t groupColor = 0;
  ContactSlots contacts;
  // The host's own settings of its input contacts (recording, alarm limits), kept with the file.
  ContactSettings contactSettings;
  // The file's element of a component whose control could not be created (its module is
  // missing): written back unchanged when the project is saved.
  std::shared_ptr<const XmlElement> keptElement;

  const platform::Guid& guid() const { return m_guid; }
  // The rectangle the design view draws (during a move, where the block is dragged to).
  const IntRect& savedRect() const { return m_savedRect; }
  platform::HWND uniqueId() const { return m_uniqueId; }

  // The control's window exists.
  bool hasLiveControl() const { return control && control->isLive(); }
  platform::HWND controlWindow() const { return control ? control->window() : 0; }
  automation::IDispatch* dispatch() const { return control ? control->dispatch() : nullptr; }

  bool isGroupBox() const { return progId == QLatin1String(kGroupBoxProgId); }
  // A link with both ends joined; a pending one (its loose end following the mouse) names no
  // second end yet and is nothing a file can hold.
  bool isFinishedLink() const {
    return isLink && !link.beingDrawn && !link.firstHostGuid.isNull() &&
           !link.secondHostGuid.isNull();
  }

 private:
  friend class CCommon;
  platform::Guid m_guid;
  platform::HWND m_uniqueId = 0;
};

}  // namespace project
