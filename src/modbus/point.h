#pragma once
// What one Modbus value is: where it lives on the device and how its registers make a number.

#include <QString>
#include <cstdint>
#include <optional>

namespace modbus {

enum class Table : std::uint8_t { HoldingRegisters, InputRegisters, Coils, DiscreteInputs };
enum class DataType : std::uint8_t { Int16, UInt16, Int32, UInt32, Float32 };
// The order of the four bytes of a 32-bit value as they come off the wire, A the most
// significant: ABCD is the protocol's own big-endian order; CDAB sends the low word first.
enum class WordOrder : std::uint8_t { ABCD, CDAB, BADC, DCBA };

// The protocol's limits on one read request.
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxReadBits = 2000;
constexpr int kMaxWriteRegisters = 123;

constexpr bool isBitTable(Table t) {
  return t == Table::Coils || t == Table::DiscreteInputs;
}
constexpr bool isWritable(Table t) {
  return t == Table::HoldingRegisters || t == Table::Coils;
}
// Registers (or bits) one value occupies.
constexpr int unitsOf(Table t, DataType d) {
  if (isBitTable(t)) return 1;
  return d == DataType::Int16 || d == DataType::UInt16 ? 1 : 2;
}

// Where a component's device is: the connection is shared by every point with the same three.
struct Endpoint {
  QString host;
  int port = 502;
  int unit = 1;
  bool operator==(const Endpoint&) const = default;
  QString text() const;  // "host:port/unit", for the journal
};

struct Point {
  Table table = Table::HoldingRegisters;
  int address = 0;  // 0 … 65535, the protocol's address (not the 40001-style reference)
  DataType type = DataType::UInt16;
  WordOrder order = WordOrder::ABCD;
  double scale = 1;
  double offset = 0;
  int units() const { return unitsOf(table, type); }
  // True when every register of the value lies within the 16-bit address space.
  bool valid() const { return address >= 0 && address + units() <= 65536; }
};

// The device a component names: its host and port, or, when the host is empty,
// STENDOR_MODBUS_URL ("tcp://host:port") when that is set. Empty host when neither names one.
Endpoint resolveEndpoint(const QString& host, int port, int unit);

// Parses "tcp://host:port" (port defaults to 502); nullopt for anything else.
std::optional<Endpoint> parseUrl(const QString& url);

}  // namespace modbus
