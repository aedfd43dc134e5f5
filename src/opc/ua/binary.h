// The UA binary encoding of the built-in types. The reader never trusts a length from the wire: a
// string or array longer than what is left, or than the limits, fails the whole decode.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

#include "opc/ua/types.h"

namespace opc::ua {

struct DecodeLimits {
  std::int32_t maxStringLength = 16 * 1024 * 1024;
  std::int32_t maxArrayLength = 100000;
  int maxNestingDepth = 16;  // variants in variants, inner diagnostics
  // The array elements of one message together, nested bodies included. Every element takes at
  // least a byte on the wire but far more in memory; this bounds what one message can make us
  // allocate.
  std::int64_t maxTotalElements = 262144;
};

class BinaryReader {
 public:
  BinaryReader(const char* data, size_t size, const DecodeLimits& limits = {})
      : data_(reinterpret_cast<const std::uint8_t*>(data)),
        size_(size),
        limits_(limits),
        elementsLeft_(std::make_shared<std::int64_t>(limits.maxTotalElements)) {}
  // The reader keeps a pointer to the bytes: they must outlive it, so a temporary is refused.
  explicit BinaryReader(const QByteArray& bytes, const DecodeLimits& limits = {})
      : BinaryReader(bytes.constData(), static_cast<size_t>(bytes.size()), limits) {}
  explicit BinaryReader(QByteArray&& bytes, const DecodeLimits& limits = {}) = delete;
  // A body nested in the message `parent` reads: same limits, same element budget and depth.
  BinaryReader(const QByteArray& bytes, const BinaryReader& parent)
      : data_(reinterpret_cast<const std::uint8_t*>(bytes.constData())),
        size_(static_cast<size_t>(bytes.size())),
        limits_(parent.limits_),
        depth_(parent.depth_),
        elementsLeft_(parent.elementsLeft_) {}
  BinaryReader(QByteArray&& bytes, const BinaryReader& parent) = delete;

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  // Marks the decode failed (a value out of range, an unknown encoding) and answers false.
  bool fail() {
    ok_ = false;
    pos_ = size_;
    return false;
  }

  bool read(bool& v);
  bool read(std::int8_t& v);
  bool read(std::uint8_t& v);
  bool read(std::int16_t& v);
  bool read(std::uint16_t& v);
  bool read(std::int32_t& v);
  bool read(std::uint32_t& v);
  bool read(std::int64_t& v);
  bool read(std::uint64_t& v);
  bool read(float& v);
  bool read(double& v);
  bool readString(QByteArray& v);  // String, ByteString and XmlElement share one encoding
  bool read(Guid& v);
  bool read(NodeId& v);
  bool read(ExpandedNodeId& v);
  bool read(QualifiedName& v);
  bool read(LocalizedText& v);
  bool read(ExtensionObject& v);
  bool read(DiagnosticInfo& v);
  bool read(Variant& v);
  bool read(DataValue& v);
  bool readBytes(void* out, size_t n);

  // The array length prefix: -1 (null) gives 0. Beyond the limit or the bytes left (every element
  // takes at least one byte), fails.
  bool readArrayLength(std::int32_t& n);

  template <typename T, typename ReadOne>
  bool readArray(std::vector<T>& out, ReadOne readOne) {
    out.clear();
    std::int32_t n = 0;
    if (!readArrayLength(n)) return false;
    out.resize(static_cast<size_t>(n));
    for (T& e : out)
      if (!readOne(*this, e)) return fail();
    return ok_;
  }
  template <typename T>
  bool readArray(std::vector<T>& out) {
    return readArray(out, [](BinaryReader& r, T& e) { return r.read(e); });
  }
  bool readStringArray(std::vector<QByteArray>& out) {
    return readArray(out, [](BinaryReader& r, QByteArray& e) { return r.readString(e); });
  }

 private:
  bool readScalar(BuiltinType type, Scalar& out);
  bool readNodeIdBody(std::uint8_t encoding, NodeId& v);
  template <typename T>
  bool readRaw(T& v);

  const std::uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  DecodeLimits limits_;
  int depth_ = 0;
  std::shared_ptr<std::int64_t> elementsLeft_;
  bool ok_ = true;
};

class BinaryWriter {
 public:
  explicit BinaryWriter(QByteArray& out) : out_(out) {}

  void write(bool v);
  void write(std::int8_t v);
  void write(std::uint8_t v);
  void write(std::int16_t v);
  void write(std::uint16_t v);
  void write(std::int32_t v);
  void write(std::uint32_t v);
  void write(std::int64_t v);
  void write(std::uint64_t v);
  void write(float v);
  void write(double v);
  void writeString(const QByteArray& v);
  void write(const Guid& v);
  void write(const NodeId& v);
  void write(const ExpandedNodeId& v);
  void write(const QualifiedName& v);
  void write(const LocalizedText& v);
  void write(const ExtensionObject& v);
  void write(const DiagnosticInfo& v);
  void write(const Variant& v);
  void write(const DataValue& v);
  void writeBytes(const void* data, size_t n);
  // Overwrites 4 bytes already written (a size known only at the end).
  void patchUInt32(qsizetype at, std::uint32_t v);

  template <typename T, typename WriteOne>
  void writeArray(const std::vector<T>& values, WriteOne writeOne) {
    write(static_cast<std::int32_t>(values.size()));
    for (const T& e : values) writeOne(*this, e);
  }
  template <typename T>
  void writeArray(const std::vector<T>& values) {
    writeArray(values, [](BinaryWriter& w, const T& e) { w.write(e); });
  }
  void writeStringArray(const std::vector<QByteArray>& values) {
    writeArray(values, [](BinaryWriter& w, const QByteArray& e) { w.writeString(e); });
  }
  // An array the wire shows as null (length -1).
  void writeNullArray() { write(std::int32_t{-1}); }

 private:
  void writeScalar(BuiltinType type, const Scalar& value);
  template <typename T>
  void writeRaw(T v);

  QByteArray& out_;
};

}  // namespace opc::ua
