#pragma once
// The icons of component types and groups, one source for the library tree and the blocks: the
// image a component's module carries (see automation/moduleicons.h), else the program's own.

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace render {

inline constexpr int kIconSize = 32;

// The program's icons: a component type without one of its own, and a group.
const QImage& defaultComponentIcon();
const QImage& defaultGroupIcon();

// The icon of the library's component type with this ProgID, decoded once per library load; the
// default component icon for a type the library does not know or an image that does not decode.
const QImage& componentIcon(const QString& progId);
// The same as kIconSize × kIconSize RGBA rows from the bottom up, as glDrawPixels takes them.
const std::vector<std::uint8_t>& componentIconPixels(const QString& progId);

}  // namespace render
