/*
 * Reads, overwrites and appends 16- and 32-bit integers low byte first, whatever the machine's own
 * byte order. The 32-bit functions call the 16-bit ones twice, low half first. The put functions
 * need the bytes to exist already; the append functions grow the array.
 */
#pragma once
// Little-endian integers inside byte arrays. Callers check the bounds first; these only read and
// write.

#include <QByteArray>
#include <cstdint>

namespace office {

inline std::uint16_t le16(const QByteArray& b, qsizetype at) {
  // char may be signed, so without the cast a byte of 0x80 or more would widen to a negative
  // number and set the upper bits.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

inline std::uint32_t le32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(le16(b, at)) |
         (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

inline void putLe16(QByteArray& b, qsizetype at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void putLe32(QByteArray& b, qsizetype at, std::uint32_t v) {
  putLe16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  putLe16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

inline void appendLe16(QByteArray& b, std::uint16_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}

inline void appendLe32(QByteArray& b, std::uint32_t v) {
  appendLe16(b, static_cast<std::uint16_t>(v & 0xFFFF));
  appendLe16(b, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace office
