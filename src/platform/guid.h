#pragma once
// 16-byte identifiers in the braced upper-case registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};

  static Guid create();
  // Accepts only the braced form (hex digits of either case); anything else yields nothing.
  static std::optional<Guid> parse(QStringView text);
  QString toString() const;
  bool isNull() const;

  friend bool operator==(const Guid&, const Guid&) = default;
};

}  // namespace platform

template <>
struct std::hash<platform::Guid> {
  std::size_t operator()(const platform::Guid& g) const noexcept {
    std::uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) a = (a << 8) | g.bytes[i];
    for (int i = 8; i < 16; ++i) b = (b << 8) | g.bytes[i];
    // Mix the halves well: generated identifiers often differ in a few bytes only.
    std::uint64_t h = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }
};
