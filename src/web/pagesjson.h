#pragma once
// What the browser is told of a running project: its pages, and per operator face its caption,
// ProgID, rectangle, the kind of face the browser draws and its current values; and the JSON of
// single values. Everything comes from the session's tables (the records, the pages, the contact
// slots the watch fills); a few face settings are read from the component as the properties
// pane reads them.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <unordered_map>

#include "automation/variant.h"

namespace project {
class CCommon;
class ComponentRecord;
class PageView;
class Session;
}  // namespace project

namespace web {

enum class FaceKind { Indicator, Number, Text, Button, Scope, Spectrum, Group, Trend, Banner, Box };

FaceKind faceKindOf(const QString& progId);
QString faceKindName(FaceKind kind);
// The faces a person can operate in the browser.
bool acceptsInput(FaceKind kind);
// The contact whose trace a face draws (a scope its input 1, a spectrum its spectrum output 2);
// 0 for faces that draw none.
int plotContactOf(FaceKind kind);

// "#rrggbb" of a colour the project keeps as 0x00BBGGRR.
QString colourText(std::uint32_t colour);

// A value as JSON: a finite number, a text, or null.
QJsonValue valueJson(const automation::Variant& value);
// A float as the number its shortest text names (33.3f as 33.3, not 33.29999923706), or null
// when it is not finite.
QJsonValue floatJson(float value);

// The operator twin of the component `record` belongs to (the record itself when it is one);
// -1 when the component has none.
int operatorRecordOf(const project::CCommon& common, const project::ComponentRecord& record);

// The page whose operator view shows each face: built once for a walk over the records (a
// lookup per record, however many pages).
class FacePages {
 public:
  explicit FacePages(project::Session& session);
  // The page of the face `record`; -1 for records that are no face of a page (design twins,
  // links, neutralised records, faces of no page).
  int pageOf(int record) const;

 private:
  project::Session& m_session;
  std::unordered_map<const project::PageView*, int> m_pageOfView;
};

// FacePages for one record.
int pageOfRecord(project::Session& session, int record);

// The current values of a face's component by contact ("1": 21.5), from the slots of both twins.
QJsonObject currentValues(const project::CCommon& common, int operatorRecord);

// One face, as /api/pages lists it.
QJsonObject faceJson(project::Session& session, int operatorRecord);

// The document of /api/pages:
//   {"project": NAME, "running": BOOL, "pages": [{"index", "name", "backColor", "foreColor",
//    "width", "height", "components": [faceJson…]}]}
QJsonObject pagesJson(project::Session& session, const QString& projectName);

}  // namespace web
