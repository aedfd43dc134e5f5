#pragma once
// What one record of the component table held at one moment, taken so that it can be put back
// exactly: a component or group box as the project file's element the writer makes of it, a link
// by its ends and what the file keeps of it, or, for edits that only move and size, the rectangle.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "platform/guid.h"
#include "project/componentrecord.h"

namespace project {
class Session;
class CCommon;
class PageView;
class ProjectHost;
}  // namespace project

namespace undo {

enum class RecordKind : std::uint8_t {
  Beyond,  // past the end of the table (not made yet, or a pending link)
  Vacant,  // neutralised in place, a deleted group box
  Component,
  GroupBox,
  Link,
};

struct RecordState {
  int index = -1;
  RecordKind kind = RecordKind::Beyond;
  // Only the rectangle and the block's width were taken (a move, a resize, an alignment).
  bool geometryOnly = false;
  // The view by page and interface: a page made again by redo has views of its own.
  int page = -1;
  bool operatorInterface = false;
  project::IntRect rect;
  std::uint8_t wide = 0;
  // Component, group box: the Component element in the project file's form.
  QByteArray element;
  // Link: its ends by record and contact, its own GUID and look, as the file keeps them.
  platform::Guid guid;
  int firstRecord = -1, secondRecord = -1, firstContact = 0, secondContact = 0;
  std::uint32_t linkColor = 0;
  std::uint8_t isVertical = 0;
  std::int32_t sortIndex = 0;

  bool isLive() const { return kind >= RecordKind::Component; }
  friend bool operator==(const RecordState&, const RecordState&) = default;
};

// A record's place in the stacking order.
struct SortIndexState {
  int index = -1;
  std::int32_t sortIndex = 0;
  friend bool operator==(const SortIndexState&, const SortIndexState&) = default;
};

// The stacking order of every component and group box, and putting it back.
std::vector<SortIndexState> captureStackingOrder(const project::CCommon& common);
void applyStackingOrder(project::CCommon& common, const std::vector<SortIndexState>& order);

// The record's state now; `geometryOnly` takes a live component's rectangle alone. Records at or
// past `tableEnd` (the table's length when the edit began) count as not made yet.
RecordState captureRecord(project::Session& session, int index, bool geometryOnly, int tableEnd);

// Puts the records into the states: deletes what is live and should not be, takes records made
// since back off the end of the table, makes again in their own places what was deleted (in table
// order, so twins pair and links find their ends), then updates the rest in place. A state that
// no longer fits the table (its place taken, its view gone) is left out. Returns whether every
// state was reached.
bool applyStates(project::ProjectHost& host, const std::vector<RecordState>& states);

}  // namespace undo
