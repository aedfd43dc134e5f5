/*
 * Converts between the OPC UA binary encoding and the types of this namespace, in little-endian
 * order. The reader walks a buffer with pos_, checks lengths before it touches bytes, and reports
 * failure through a false result that callers pass on at once; after a failure the output may be
 * half filled and must not be used. Nesting depth and a budget of array elements are counted
 * across nested reads. The writer appends to out_ and derives its masks from the fields that are
 * set. The two halves must keep the same field order.
 */
#include "opc/ua/binary.h"

#include <QtEndian>
#include <cstring>

namespace opc::ua {

namespace {
// The low values choose the layout of the identifier. The two high bits are flags added to that
// value in an ExpandedNodeId, so 0x81 is the four-byte form followed by a namespace URI.
enum NodeIdEncoding : std::uint8_t {
  TwoByte = 0,
  FourByte = 1,
  Numeric = 2,
  StringId = 3,
  GuidId = 4,
  ByteStringId = 5,
  NamespaceUriFlag = 0x80,
  ServerIndexFlag = 0x40,
};

// The bit values do not give the field order: the locale (0x08) travels before the localized text
// (0x04), in the reader and the writer alike.
enum DiagnosticMask : std::uint8_t {
  DiagSymbolicId = 0x01,
  DiagNamespaceUri = 0x02,
  DiagLocalizedText = 0x04,
  DiagLocale = 0x08,
  DiagAdditionalInfo = 0x10,
  DiagInnerStatusCode = 0x20,
  DiagInnerDiagnosticInfo = 0x40,
};

// These flags share one byte with the type id in the low six bits: 0x86 is an array of type 6, and
// 0xC6 the same with dimensions.
constexpr std::uint8_t kVariantArray = 0x80;
constexpr std::uint8_t kVariantDimensions = 0x40;
}  // namespace

// ---- reader ----

template <typename T>
bool BinaryReader::readRaw(T& v) {
  // Checked before the load, so pos_ cannot pass the end of the buffer and a short read consumes
  // nothing.
  if (remaining() < sizeof(T)) return fail();
  // The bytes 34 12 become 0x1234 on any host. The pointer form of this Qt function accepts
  // unaligned addresses, which matters because fields are packed.
  v = qFromLittleEndian<T>(data_ + pos_);
  pos_ += sizeof(T);
  return true;
}

bool BinaryReader::read(bool& v) {
  std::uint8_t b = 0;
  if (!readRaw(b)) return false;
  // Any nonzero byte is accepted as true, not just 1.
  v = b != 0;
  return true;
}
bool BinaryReader::read(std::int8_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::uint8_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::int16_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::uint16_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::int32_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::uint32_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::int64_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(std::uint64_t& v) {
  return readRaw(v);
}
bool BinaryReader::read(float& v) {
  std::uint32_t bits = 0;
  if (!readRaw(bits)) return false;
  // The integer read has already fixed the byte order; memcpy reuses the bit pattern without
  // breaking the aliasing rules.
  std::memcpy(&v, &bits, sizeof v);
  return true;
}
bool BinaryReader::read(double& v) {
  std::uint64_t bits = 0;
  if (!readRaw(bits)) return false;
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

bool BinaryReader::readBytes(void* out, size_t n) {
  if (remaining() < n) return fail();
  std::memcpy(out, data_ + pos_, n);
  pos_ += n;
  return true;
}

// Reads strings, byte strings and XML elements alike, without checking the text encoding. Length
// -1 gives a null array and length 0 an empty one, a difference the writer preserves.
bool BinaryReader::readString(QByteArray& v) {
  std::int32_t n = 0;
  if (!read(n)) return false;
  if (n == -1) {
    v = QByteArray();
    return true;
  }
  // Tested before the copy, so a length of 1000000 in a message with 20 bytes left fails without
  // allocating. -1 was handled above; other negative lengths are invalid.
  if (n < 0 || n > limits_.maxStringLength || static_cast<size_t>(n) > remaining()) return fail();
  // fromRawData would alias the buffer; a copy keeps values valid after the message is gone.
  v = QByteArray(reinterpret_cast<const char*>(data_ + pos_), n);
  if (v.isNull()) v = QByteArray("");  // an empty, not a null, string
  pos_ += static_cast<size_t>(n);
  return true;
}

// Reads an element count. A null array (-1) and an empty one both come out as 0, so callers cannot
// tell them apart.
bool BinaryReader::readArrayLength(std::int32_t& n) {
  if (!read(n)) return false;
  if (n == -1) {
    n = 0;
    return true;
  }
  // An element takes at least one byte, so a count above the bytes left cannot be genuine. This
  // bounds the resize that callers do with the result.
  if (n < 0 || n > limits_.maxArrayLength || static_cast<size_t>(n) > remaining()) return fail();
  *elementsLeft_ -= n;
  // The budget shrinks with every array, nested ones included. Many arrays that each respect
  // maxArrayLength still fail once their sum exceeds it.
  return *elementsLeft_ >= 0 || fail();
}

bool BinaryReader::read(Guid& v) {
  // The first three parts are little-endian integers; the last eight bytes are taken in order,
  // unswapped.
  return read(v.data1) && read(v.data2) && read(v.data3) && readBytes(v.data4.data(), 8);
}

// Expects the encoding byte already read. The target is reset first, so fields that a compact form
// omits, such as the namespace of the two-byte form, hold their defaults.
bool BinaryReader::readNodeIdBody(std::uint8_t enc, NodeId& v) {
  v = NodeId();
  switch (enc) {
    case TwoByte: {
      std::uint8_t id = 0;
      if (!read(id)) return false;
      v.numeric = id;
      return true;
    }
    case FourByte: {
      std::uint8_t ns = 0;
      std::uint16_t id = 0;
      // This form has a one-byte namespace and a two-byte id: 02 E8 03 is namespace 2, id 1000.
      if (!read(ns) || !read(id)) return false;
      v.namespaceIndex = ns;
      v.numeric = id;
      return true;
    }
    case Numeric:
      return read(v.namespaceIndex) && read(v.numeric);
    case StringId:
      v.kind = NodeId::Kind::String;
      return read(v.namespaceIndex) && readString(v.text);
    case GuidId:
      v.kind = NodeId::Kind::Guid;
      return read(v.namespaceIndex) && read(v.guid);
    case ByteStringId:
      v.kind = NodeId::Kind::ByteString;
      return read(v.namespaceIndex) && readString(v.text);
    default:
      // A byte such as 0x81 coming from a plain NodeId ends here too, because its flag bits were
      // not stripped.
      return fail();
  }
}

bool BinaryReader::read(NodeId& v) {
  std::uint8_t enc = 0;
  return read(enc) && readNodeIdBody(enc, v);  // the expanded flags are refused here
}

bool BinaryReader::read(ExpandedNodeId& v) {
  std::uint8_t enc = 0;
  if (!read(enc)) return false;
  v = ExpandedNodeId();
  // Strips the two flag bits, so 0x81 is decoded as form 1; enc itself keeps them for the tests
  // below.
  if (!readNodeIdBody(enc & 0x3F, v.nodeId)) return false;
  if ((enc & NamespaceUriFlag) && !readString(v.namespaceUri)) return false;
  if ((enc & ServerIndexFlag) && !read(v.serverIndex)) return false;
  return true;
}

bool BinaryReader::read(QualifiedName& v) {
  return read(v.namespaceIndex) && readString(v.name);
}

bool BinaryReader::read(LocalizedText& v) {
  std::uint8_t mask = 0;
  if (!read(mask)) return false;
  // Unknown bits would announce fields of unknown length, and everything read after them would be
  // misplaced.
  if (mask & ~0x03) return fail();
  // A part whose bit is clear stays at its default.
  v = LocalizedText();
  if ((mask & 0x01) && !readString(v.locale)) return false;
  if ((mask & 0x02) && !readString(v.text)) return false;
  return true;
}

bool BinaryReader::read(ExtensionObject& v) {
  std::uint8_t enc = 0;
  if (!read(v.typeId) || !read(enc)) return false;
  // The encodings are 0 for no body, 1 for a byte string and 2 for XML. The body is kept as raw
  // bytes, and the type id tells a caller how to decode it.
  if (enc > 2) return fail();
  v.encoding = static_cast<ExtensionObject::Encoding>(enc);
  v.body = QByteArray();
  if (enc == 0) return true;
  if (!readString(v.body)) return false;
  // A body announced with length -1 becomes empty rather than null.
  if (v.body.isNull()) v.body = QByteArray("");
  return true;
}

bool BinaryReader::read(DiagnosticInfo& v) {
  std::uint8_t mask = 0;
  if (!read(mask)) return false;
  // The top bit has no meaning in this mask, so a message that sets it is refused.
  if (mask & 0x80) return fail();
  v = DiagnosticInfo();
  if ((mask & DiagSymbolicId) && !read(v.symbolicId)) return false;
  if ((mask & DiagNamespaceUri) && !read(v.namespaceUri)) return false;
  // Read before the localized text although its bit is higher; swapping the two would exchange the
  // values.
  if ((mask & DiagLocale) && !read(v.locale)) return false;
  if ((mask & DiagLocalizedText) && !read(v.localizedText)) return false;
  if ((mask & DiagAdditionalInfo)) {
    if (!readString(v.additionalInfo)) return false;
    if (v.additionalInfo.isNull()) v.additionalInfo = QByteArray("");
  }
  if (mask & DiagInnerStatusCode) {
    v.hasInnerStatusCode = true;
    if (!read(v.innerStatusCode)) return false;
  }
  if (mask & DiagInnerDiagnosticInfo) {
    // The counter is shared with nested Variants and DataValues, so mixed nesting is limited as a
    // whole. Without the limit a message could drive the recursion until the stack overflows.
    if (++depth_ > limits_.maxNestingDepth) return fail();
    auto inner = std::make_shared<DiagnosticInfo>();
    const bool good = read(*inner);
    // Undone before the result is tested, so siblings at the same level do not add up.
    --depth_;
    if (!good) return false;
    v.inner = std::move(inner);
  }
  return true;
}

// Reads one value at its wire width and stores it in a wider alternative: signed integers as
// int64, unsigned ones as uint64, floats as double. The width is not kept in the Scalar, so the
// caller must keep the type beside it.
bool BinaryReader::readScalar(BuiltinType type, Scalar& out) {
  switch (type) {
    case BuiltinType::Null:
      // A Null has no bytes to read, and read(Variant&) returns before it gets here with one.
      return fail();
    case BuiltinType::Boolean: {
      bool b = false;
      if (!read(b)) return false;
      out = b;
      return true;
    }
    case BuiltinType::SByte: {
      std::int8_t x = 0;
      if (!read(x)) return false;
      // The explicit type chooses the Scalar alternative that writeScalar later looks for; the
      // byte FF becomes int64 -1.
      out = std::int64_t{x};
      return true;
    }
    case BuiltinType::Byte: {
      std::uint8_t x = 0;
      if (!read(x)) return false;
      out = std::uint64_t{x};
      return true;
    }
    case BuiltinType::Int16: {
      std::int16_t x = 0;
      if (!read(x)) return false;
      out = std::int64_t{x};
      return true;
    }
    case BuiltinType::UInt16: {
      std::uint16_t x = 0;
      if (!read(x)) return false;
      out = std::uint64_t{x};
      return true;
    }
    case BuiltinType::Int32: {
      std::int32_t x = 0;
      if (!read(x)) return false;
      out = std::int64_t{x};
      return true;
    }
    case BuiltinType::UInt32:
    // A status code has the same four bytes as a UInt32 and is stored the same way.
    case BuiltinType::StatusCode: {
      std::uint32_t x = 0;
      if (!read(x)) return false;
      out = std::uint64_t{x};
      return true;
    }
    case BuiltinType::Int64:
    // A DateTime is a signed count of 100 ns steps since 1601 and is kept as that raw number.
    case BuiltinType::DateTime: {
      std::int64_t x = 0;
      if (!read(x)) return false;
      out = x;
      return true;
    }
    case BuiltinType::UInt64: {
      std::uint64_t x = 0;
      if (!read(x)) return false;
      out = x;
      return true;
    }
    case BuiltinType::Float: {
      float x = 0;
      if (!read(x)) return false;
      // Widening to double is exact, so writing the value back as a float restores the same
      // number.
      out = double{x};
      return true;
    }
    case BuiltinType::Double: {
      double x = 0;
      if (!read(x)) return false;
      out = x;
      return true;
    }
    case BuiltinType::String:
    case BuiltinType::ByteString:
    case BuiltinType::XmlElement: {
      QByteArray s;
      if (!readString(s)) return false;
      out = std::move(s);
      return true;
    }
    case BuiltinType::Guid: {
      Guid g;
      if (!read(g)) return false;
      out = g;
      return true;
    }
    case BuiltinType::NodeId: {
      NodeId n;
      if (!read(n)) return false;
      out = std::move(n);
      return true;
    }
    case BuiltinType::ExpandedNodeId: {
      ExpandedNodeId n;
      if (!read(n)) return false;
      out = std::move(n);
      return true;
    }
    case BuiltinType::QualifiedName: {
      QualifiedName q;
      if (!read(q)) return false;
      out = std::move(q);
      return true;
    }
    case BuiltinType::LocalizedText: {
      LocalizedText t;
      if (!read(t)) return false;
      out = std::move(t);
      return true;
    }
    case BuiltinType::ExtensionObject: {
      ExtensionObject e;
      if (!read(e)) return false;
      out = std::move(e);
      return true;
    }
    case BuiltinType::DataValue: {
      // DataValue, Variant and DiagnosticInfo can contain one another, so each of the three passes
      // through the same depth counter.
      if (++depth_ > limits_.maxNestingDepth) return fail();
      auto d = std::make_shared<DataValue>();
      const bool good = read(*d);
      --depth_;
      if (!good) return false;
      // Converted to a pointer to const because writeScalar asks for exactly that alternative.
      out = std::shared_ptr<const DataValue>(std::move(d));
      return true;
    }
    case BuiltinType::Variant: {
      if (++depth_ > limits_.maxNestingDepth) return fail();
      auto v = std::make_shared<Variant>();
      const bool good = read(*v);
      --depth_;
      if (!good) return false;
      out = std::shared_ptr<const Variant>(std::move(v));
      return true;
    }
    case BuiltinType::DiagnosticInfo: {
      if (++depth_ > limits_.maxNestingDepth) return fail();
      auto d = std::make_shared<DiagnosticInfo>();
      const bool good = read(*d);
      --depth_;
      if (!good) return false;
      out = std::shared_ptr<const DiagnosticInfo>(std::move(d));
      return true;
    }
  }
  // Reached for a type value outside the listed ones.
  return fail();
}

// Reads the mask byte, then a single value or a counted array with optional dimensions. For mask
// 0x86 and count 3 it reads three Int32 values into v.values; mask 0x06 gives one value.
bool BinaryReader::read(Variant& v) {
  std::uint8_t mask = 0;
  if (!read(mask)) return false;
  v = Variant();
  const std::uint8_t typeId = mask & 0x3F;
  if (typeId > kLastBuiltinType) return fail();
  v.type = static_cast<BuiltinType>(typeId);
  // A Null must be a bare zero byte; one with the array or dimensions bit is refused.
  if (v.type == BuiltinType::Null) return mask == 0 || fail();
  if (mask & kVariantArray) {
    v.isArray = true;
    std::int32_t n = 0;
    if (!readArrayLength(n)) return false;
    // The count has passed the checks in readArrayLength, so the allocation is bounded by the
    // bytes left.
    v.values.resize(static_cast<size_t>(n));
    for (Scalar& s : v.values)
      if (!readScalar(v.type, s)) return false;
    if (mask & kVariantDimensions) {
      if (!readArray(v.dimensions)) return false;
      // The dimensions must describe exactly the elements sent.
      std::int64_t product = 1;
      // Six elements fit dimensions 2 and 3; with 2 and 4 the product 8 exceeds 6 and fails.
      // Testing after every factor keeps the product no larger than the element count before the
      // next multiplication, so it cannot overflow 64 bits.
      for (std::int32_t d : v.dimensions) {
        if (d < 0) return fail();
        product *= d;
        if (product > static_cast<std::int64_t>(v.values.size())) return fail();
      }
      // Catches products that are too small: dimensions 2 and 2 do not cover six elements. An
      // empty dimensions list leaves the product at 1 and passes with one element.
      if (product != static_cast<std::int64_t>(v.values.size())) return fail();
    }
    return true;
  }
  // Dimensions without the array bit contradict each other.
  if (mask & kVariantDimensions) return fail();
  // A Variant scalar may not itself be a Variant.
  if (v.type == BuiltinType::Variant) return fail();
  // A single value is stored as a one-element vector, so readers of v.values treat both shapes
  // alike.
  v.values.resize(1);
  return readScalar(v.type, v.values.front());
}

bool BinaryReader::read(DataValue& v) {
  std::uint8_t mask = 0;
  if (!read(mask)) return false;
  // The two top bits are not defined for a DataValue.
  if (mask & 0xC0) return fail();
  v = DataValue();
  // Kept so that callers can tell a field that was sent from one left at its default.
  v.mask = mask;
  if ((mask & DataValue::HasValue) && !read(v.value)) return false;
  if ((mask & DataValue::HasStatus) && !read(v.status)) return false;
  if ((mask & DataValue::HasSourceTimestamp) && !read(v.sourceTimestamp)) return false;
  // The picoseconds directly follow the timestamp they refine, before the server's timestamp.
  if ((mask & DataValue::HasSourcePicoseconds) && !read(v.sourcePicoseconds)) return false;
  if ((mask & DataValue::HasServerTimestamp) && !read(v.serverTimestamp)) return false;
  if ((mask & DataValue::HasServerPicoseconds) && !read(v.serverPicoseconds)) return false;
  return true;
}

// ---- writer ----

template <typename T>
void BinaryWriter::writeRaw(T v) {
  // The bytes are built in a local buffer and appended, so 0x1234 goes out as 34 12 whatever the
  // host's order.
  char buf[sizeof(T)];
  qToLittleEndian<T>(v, buf);
  out_.append(buf, sizeof(T));
}

void BinaryWriter::write(bool v) {
  // True is written as 1 alone, though the reader accepts any nonzero byte.
  writeRaw<std::uint8_t>(v ? 1 : 0);
}
void BinaryWriter::write(std::int8_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::uint8_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::int16_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::uint16_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::int32_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::uint32_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::int64_t v) {
  writeRaw(v);
}
void BinaryWriter::write(std::uint64_t v) {
  writeRaw(v);
}
void BinaryWriter::write(float v) {
  std::uint32_t bits;
  // Copying the bits lets the integer path set the byte order for floating-point values as well.
  std::memcpy(&bits, &v, sizeof bits);
  writeRaw(bits);
}
void BinaryWriter::write(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  writeRaw(bits);
}

void BinaryWriter::writeBytes(const void* data, size_t n) {
  out_.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
}

// Overwrites four bytes already written and leaves the size unchanged. The caller must make sure
// that at + 4 does not exceed the bytes written so far.
void BinaryWriter::patchUInt32(qsizetype at, std::uint32_t v) {
  qToLittleEndian<std::uint32_t>(v, out_.data() + at);
}

void BinaryWriter::writeString(const QByteArray& v) {
  // Null is written as length -1 with no bytes, while an empty array is written as length 0.
  if (v.isNull()) {
    write(std::int32_t{-1});
    return;
  }
  write(static_cast<std::int32_t>(v.size()));
  out_.append(v);
}

void BinaryWriter::write(const Guid& v) {
  write(v.data1);
  write(v.data2);
  write(v.data3);
  writeBytes(v.data4.data(), 8);
}

namespace {
// The compact encodings where the value fits, as the wire expects.
std::uint8_t nodeIdEncoding(const NodeId& v) {
  // Id 85 in namespace 0 takes the two-byte form. Id 300 in namespace 0 or id 1000 in namespace 2
  // takes four bytes, and id 70000 needs the full seven.
  switch (v.kind) {
    case NodeId::Kind::Numeric:
      if (v.namespaceIndex == 0 && v.numeric <= 0xFF) return TwoByte;
      if (v.namespaceIndex <= 0xFF && v.numeric <= 0xFFFF) return FourByte;
      return Numeric;
    case NodeId::Kind::String:
      return StringId;
    case NodeId::Kind::Guid:
      return GuidId;
    case NodeId::Kind::ByteString:
      return ByteStringId;
  }
  return Numeric;
}
}  // namespace

void BinaryWriter::write(const NodeId& v) {
  const std::uint8_t enc = nodeIdEncoding(v);
  write(enc);
  switch (enc) {
    case TwoByte:
      // The narrowing casts in the compact forms lose nothing, because nodeIdEncoding checked the
      // ranges.
      write(static_cast<std::uint8_t>(v.numeric));
      return;
    case FourByte:
      write(static_cast<std::uint8_t>(v.namespaceIndex));
      write(static_cast<std::uint16_t>(v.numeric));
      return;
    case Numeric:
      write(v.namespaceIndex);
      write(v.numeric);
      return;
    case GuidId:
      write(v.namespaceIndex);
      write(v.guid);
      return;
    // String and byte string ids share this layout; the encoding byte alone tells them apart.
    default:
      write(v.namespaceIndex);
      writeString(v.text);
      return;
  }
}

void BinaryWriter::write(const ExpandedNodeId& v) {
  // Remembers where the encoding byte will land. The plain NodeId is written first and the flags
  // are then merged into that byte: 0x01 with a namespace URI becomes 0x81.
  const qsizetype at = out_.size();
  write(v.nodeId);
  std::uint8_t flags = 0;
  // An empty but non-null URI still sets the flag and is sent with length 0.
  if (!v.namespaceUri.isNull()) flags |= NamespaceUriFlag;
  if (v.serverIndex != 0) flags |= ServerIndexFlag;
  out_[at] = static_cast<char>(static_cast<std::uint8_t>(out_[at]) | flags);
  if (flags & NamespaceUriFlag) writeString(v.namespaceUri);
  if (flags & ServerIndexFlag) write(v.serverIndex);
}

void BinaryWriter::write(const QualifiedName& v) {
  write(v.namespaceIndex);
  writeString(v.name);
}

void BinaryWriter::write(const LocalizedText& v) {
  // Null parts are left out and empty ones are sent, so a text with both parts null takes a single
  // zero byte.
  const std::uint8_t mask = (v.locale.isNull() ? 0 : 0x01) | (v.text.isNull() ? 0 : 0x02);
  write(mask);
  if (mask & 0x01) writeString(v.locale);
  if (mask & 0x02) writeString(v.text);
}

void BinaryWriter::write(const ExtensionObject& v) {
  write(v.typeId);
  write(static_cast<std::uint8_t>(v.encoding));
  if (v.encoding != ExtensionObject::Encoding::None)
    writeString(v.body.isNull() ? QByteArray("") : v.body);
}

void BinaryWriter::write(const DiagnosticInfo& v) {
  std::uint8_t mask = 0;
  // For these four fields -1 means absent; 0 is a usable value and is sent.
  if (v.symbolicId != -1) mask |= DiagSymbolicId;
  if (v.namespaceUri != -1) mask |= DiagNamespaceUri;
  if (v.localizedText != -1) mask |= DiagLocalizedText;
  if (v.locale != -1) mask |= DiagLocale;
  if (!v.additionalInfo.isNull()) mask |= DiagAdditionalInfo;
  if (v.hasInnerStatusCode) mask |= DiagInnerStatusCode;
  if (v.inner) mask |= DiagInnerDiagnosticInfo;
  write(mask);
  if (mask & DiagSymbolicId) write(v.symbolicId);
  if (mask & DiagNamespaceUri) write(v.namespaceUri);
  // Must stay ahead of the localized text, as the reader expects.
  if (mask & DiagLocale) write(v.locale);
  if (mask & DiagLocalizedText) write(v.localizedText);
  if (mask & DiagAdditionalInfo) writeString(v.additionalInfo);
  if (mask & DiagInnerStatusCode) write(v.innerStatusCode);
  // Recurses without a depth limit, so the chain must be finite; a reader may still refuse one
  // deeper than its own limit.
  if (v.inner) write(*v.inner);
}

// Writes one value at the width of the given type. A Scalar holding an unsuitable alternative
// produces a default rather than no bytes, because a missing element would shift everything after
// it.
void BinaryWriter::writeScalar(BuiltinType type, const Scalar& s) {
  // A value held in another numeric alternative than the type's own is converted, not lost.
  auto number = [&]<typename T>(T) -> T {
    // The alternatives are tried in turn and cast to the requested type, so a double 3.7 written
    // as Int32 becomes 3. The lambda's argument is there just to name the type.
    if (auto p = std::get_if<std::int64_t>(&s)) return static_cast<T>(*p);
    if (auto p = std::get_if<std::uint64_t>(&s)) return static_cast<T>(*p);
    if (auto p = std::get_if<double>(&s)) return static_cast<T>(*p);
    if (auto p = std::get_if<bool>(&s)) return static_cast<T>(*p ? 1 : 0);
    // A non-numeric alternative, such as a string, is written as zero.
    return T{};
  };
  auto i64 = [&] { return number(std::int64_t{}); };
  auto u64 = [&] { return number(std::uint64_t{}); };
  auto dbl = [&] { return number(double{}); };
  // Does no conversion: the exact alternative is used, or the fallback.
  auto get = [&]<typename T>(T fallback) {
    const T* p = std::get_if<T>(&s);
    return p ? *p : fallback;
  };
  switch (type) {
    case BuiltinType::Null:
      return;
    case BuiltinType::Boolean:
      return write(get(false));
    case BuiltinType::SByte:
      return write(static_cast<std::int8_t>(i64()));
    case BuiltinType::Byte:
      // The narrowing keeps the low bits: 300 written as a Byte becomes 44. Callers must check the
      // range if that matters.
      return write(static_cast<std::uint8_t>(u64()));
    case BuiltinType::Int16:
      return write(static_cast<std::int16_t>(i64()));
    case BuiltinType::UInt16:
      return write(static_cast<std::uint16_t>(u64()));
    case BuiltinType::Int32:
      return write(static_cast<std::int32_t>(i64()));
    case BuiltinType::UInt32:
    case BuiltinType::StatusCode:
      return write(static_cast<std::uint32_t>(u64()));
    case BuiltinType::Int64:
    case BuiltinType::DateTime:
      return write(i64());
    case BuiltinType::UInt64:
      return write(u64());
    case BuiltinType::Float:
      return write(static_cast<float>(dbl()));
    case BuiltinType::Double:
      return write(dbl());
    case BuiltinType::String:
    case BuiltinType::ByteString:
    case BuiltinType::XmlElement:
      return writeString(get(QByteArray()));
    case BuiltinType::Guid:
      return write(get(Guid()));
    case BuiltinType::NodeId:
      return write(get(NodeId()));
    case BuiltinType::ExpandedNodeId:
      return write(get(ExpandedNodeId()));
    case BuiltinType::QualifiedName:
      return write(get(QualifiedName()));
    case BuiltinType::LocalizedText:
      return write(get(LocalizedText()));
    case BuiltinType::ExtensionObject:
      return write(get(ExtensionObject()));
    case BuiltinType::DataValue: {
      auto p = get(std::shared_ptr<const DataValue>());
      // A null pointer is replaced by a default object, so the element still takes its place in
      // the output.
      return write(p ? *p : DataValue());
    }
    case BuiltinType::Variant: {
      auto p = get(std::shared_ptr<const Variant>());
      return write(p ? *p : Variant());
    }
    case BuiltinType::DiagnosticInfo: {
      auto p = get(std::shared_ptr<const DiagnosticInfo>());
      return write(p ? *p : DiagnosticInfo());
    }
  }
}

void BinaryWriter::write(const Variant& v) {
  // A non-array without a value is sent as Null, since front() below needs an element. An empty
  // array keeps its type and goes out with count 0.
  if (v.type == BuiltinType::Null || (!v.isArray && v.values.empty())) {
    write(std::uint8_t{0});
    return;
  }
  // An array of Double (type 11) with dimensions gives 0x0B | 0x80 | 0x40 = 0xCB.
  std::uint8_t mask = static_cast<std::uint8_t>(v.type);
  if (v.isArray) mask |= kVariantArray;
  if (v.isArray && !v.dimensions.empty()) mask |= kVariantDimensions;
  write(mask);
  if (v.isArray) {
    write(static_cast<std::int32_t>(v.values.size()));
    for (const Scalar& s : v.values) writeScalar(v.type, s);
    // Dimensions follow the elements. Their product is not checked here, and read(Variant&)
    // refuses a message in which it differs from the element count.
    if (mask & kVariantDimensions) writeArray(v.dimensions);
    return;
  }
  writeScalar(v.type, v.values.front());
}

void BinaryWriter::write(const DataValue& v) {
  // The mask is sent as it stands and decides which fields follow. Setting a field without its bit
  // leaves it out of the message.
  write(v.mask);
  if (v.mask & DataValue::HasValue) write(v.value);
  if (v.mask & DataValue::HasStatus) write(v.status);
  if (v.mask & DataValue::HasSourceTimestamp) write(v.sourceTimestamp);
  if (v.mask & DataValue::HasSourcePicoseconds) write(v.sourcePicoseconds);
  if (v.mask & DataValue::HasServerTimestamp) write(v.serverTimestamp);
  if (v.mask & DataValue::HasServerPicoseconds) write(v.serverPicoseconds);
}

}  // namespace opc::ua
