// The OPC UA built-in types as plain values. Strings and byte strings are UTF-8 / raw bytes in a
// QByteArray, which keeps the wire's distinction between null (isNull) and empty.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "opc/ua/statuscodes.h"

namespace opc::ua {

enum class BuiltinType : std::uint8_t {
  Null = 0,
  Boolean = 1,
  SByte = 2,
  Byte = 3,
  Int16 = 4,
  UInt16 = 5,
  Int32 = 6,
  UInt32 = 7,
  Int64 = 8,
  UInt64 = 9,
  Float = 10,
  Double = 11,
  String = 12,
  DateTime = 13,
  Guid = 14,
  ByteString = 15,
  XmlElement = 16,
  NodeId = 17,
  ExpandedNodeId = 18,
  StatusCode = 19,
  QualifiedName = 20,
  LocalizedText = 21,
  ExtensionObject = 22,
  DataValue = 23,
  Variant = 24,
  DiagnosticInfo = 25,
};
inline constexpr int kLastBuiltinType = 25;

// 100 ns intervals since 1601-01-01 UTC.
using DateTime = std::int64_t;
DateTime currentDateTime();
// Milliseconds since the Unix epoch; 0 for the null DateTime.
std::int64_t dateTimeToUnixMs(DateTime t);

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const Guid&) const = default;
};

struct NodeId {
  enum class Kind : std::uint8_t { Numeric, String, Guid, ByteString };
  std::uint16_t namespaceIndex = 0;
  Kind kind = Kind::Numeric;
  std::uint32_t numeric = 0;
  QByteArray text;  // the String or ByteString identifier
  Guid guid;

  static NodeId numericId(std::uint16_t ns, std::uint32_t id) {
    return {ns, Kind::Numeric, id, {}, {}};
  }
  static NodeId stringId(std::uint16_t ns, const QByteArray& s) {
    return {ns, Kind::String, 0, s, {}};
  }
  bool isNull() const { return namespaceIndex == 0 && kind == Kind::Numeric && numeric == 0; }
  bool operator==(const NodeId&) const = default;
};

// The text form "ns=1;s=Device1.Temperature", "i=85", "ns=2;g=…", "ns=3;b=<base64>".
bool parseNodeId(const QString& text, NodeId& out);
QString nodeIdToString(const NodeId& id);

struct ExpandedNodeId {
  NodeId nodeId;
  QByteArray namespaceUri;  // null when absent
  std::uint32_t serverIndex = 0;
  bool operator==(const ExpandedNodeId&) const = default;
};

struct QualifiedName {
  std::uint16_t namespaceIndex = 0;
  QByteArray name;
  bool operator==(const QualifiedName&) const = default;
};

struct LocalizedText {
  QByteArray locale;  // null when absent
  QByteArray text;    // null when absent
  bool operator==(const LocalizedText&) const = default;
};

struct ExtensionObject {
  enum class Encoding : std::uint8_t { None = 0, Binary = 1, Xml = 2 };
  NodeId typeId;
  Encoding encoding = Encoding::None;
  QByteArray body;
  bool operator==(const ExtensionObject&) const = default;
};

struct DiagnosticInfo {
  std::int32_t symbolicId = -1;
  std::int32_t namespaceUri = -1;
  std::int32_t localizedText = -1;
  std::int32_t locale = -1;
  QByteArray additionalInfo;
  bool hasInnerStatusCode = false;
  StatusCode innerStatusCode = 0;
  std::shared_ptr<const DiagnosticInfo> inner;
  bool operator==(const DiagnosticInfo& o) const;
};

struct DataValue;
struct Variant;

// One element of a Variant. The Variant's type says how to read it: integers of every width are
// held as int64/uint64, Float and Double as double, String/ByteString/XmlElement as bytes,
// DateTime as int64, StatusCode as uint64.
using Scalar = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, QByteArray,
                            Guid, NodeId, ExpandedNodeId, QualifiedName, LocalizedText,
                            ExtensionObject, std::shared_ptr<const DataValue>,
                            std::shared_ptr<const Variant>, std::shared_ptr<const DiagnosticInfo>>;

struct Variant {
  BuiltinType type = BuiltinType::Null;
  bool isArray = false;
  std::vector<Scalar> values;            // one entry for a scalar
  std::vector<std::int32_t> dimensions;  // only for multi-dimensional arrays

  bool isNull() const { return type == BuiltinType::Null; }
  bool isScalar() const { return !isArray && values.size() == 1; }
  bool operator==(const Variant& o) const;

  static Variant boolean(bool v);
  static Variant int32(std::int32_t v);
  static Variant uint32(std::uint32_t v);
  static Variant int16(std::int16_t v);
  static Variant floatValue(float v);
  static Variant doubleValue(double v);
  static Variant string(const QString& v);
  static Variant scalar(BuiltinType type, Scalar value);

  // A number for every numeric and boolean scalar; false (and 0) otherwise.
  bool toDouble(double& out) const;
  // The text of a String, LocalizedText or number scalar.
  QString toText() const;
};

struct DataValue {
  enum Mask : std::uint8_t {
    HasValue = 0x01,
    HasStatus = 0x02,
    HasSourceTimestamp = 0x04,
    HasServerTimestamp = 0x08,
    HasSourcePicoseconds = 0x10,
    HasServerPicoseconds = 0x20,
  };
  std::uint8_t mask = 0;
  Variant value;
  StatusCode status = status::Good;
  DateTime sourceTimestamp = 0;
  DateTime serverTimestamp = 0;
  std::uint16_t sourcePicoseconds = 0;
  std::uint16_t serverPicoseconds = 0;

  bool operator==(const DataValue&) const = default;
};

}  // namespace opc::ua
