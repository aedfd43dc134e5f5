/*
 * Decodes icons on first request and keeps them in two function-local caches: one by resource
 * name, which is kept for good, and one by ProgID, which is emptied when the library's generation
 * number changes. A type's image and its pixel rows are built in the same step, so both lookups
 * agree.
 */
#include "views/render/componenticon.h"

#include <cstring>
#include <map>
#include <string>

#include "project/library.h"

namespace render {
namespace {

// Fits the image into the tile without distorting it: 64 × 32 becomes 32 × 16. A null image passes
// through, which lets the callers choose their fallback.
QImage sized(QImage image) {
  if (image.isNull()) return image;
  if (image.width() != kIconSize || image.height() != kIconSize)
    image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_RGBA8888);
}

const QImage& programIcon(const char* name) {
  static std::map<std::string, QImage> icons;
  auto it = icons.find(name);
  if (it == icons.end()) {
    QImage image = sized(QImage(QStringLiteral(":/programicons/") + QLatin1String(name)));
    // Without the resource (it is linked into every program): a plain grey tile.
    if (image.isNull()) {
      image = QImage(kIconSize, kIconSize, QImage::Format_RGBA8888);
      image.fill(QColor(200, 200, 200));
    }
    it = icons.emplace(name, std::move(image)).first;
  }
  return it->second;
}

struct CachedIcon {
  QImage image;
  std::vector<std::uint8_t> pixels;
};

// The returned reference holds until the first call after a library reload, which clears the map.
const CachedIcon& cached(const QString& progId) {
  static std::map<QString, CachedIcon> icons;
  static std::uint32_t generation = 0;
  const project::Library& library = project::library();
  if (generation != library.generation()) {
    icons.clear();
    generation = library.generation();
  }
  auto it = icons.find(progId);
  if (it != icons.end()) return it->second;
  CachedIcon icon;
  if (const project::LibraryEntry* e = library.findByProgId(progId); e && !e->icon.isEmpty())
    icon.image = sized(QImage::fromData(e->icon));
  if (icon.image.isNull()) icon.image = defaultComponentIcon();
  // A smaller image (kept in proportion) sits in the middle of a transparent tile.
  QImage tile(kIconSize, kIconSize, QImage::Format_RGBA8888);
  tile.fill(Qt::transparent);
  // Centres the image: one of 32 × 16 starts at row (32 - 16) / 2 = 8.
  for (int y = 0; y < icon.image.height(); ++y)
    for (int x = 0; x < icon.image.width(); ++x)
      tile.setPixel(x + (kIconSize - icon.image.width()) / 2,
                    y + (kIconSize - icon.image.height()) / 2, icon.image.pixel(x, y));
  icon.pixels.resize(kIconSize * kIconSize * 4);
  for (int y = 0; y < kIconSize; ++y)
    std::memcpy(&icon.pixels[static_cast<std::size_t>(y) * kIconSize * 4],
                tile.constScanLine(kIconSize - 1 - y), kIconSize * 4);
  return icons.emplace(progId, std::move(icon)).first->second;
}

}  // namespace

const QImage& defaultComponentIcon() {
  return programIcon("component.png");
}

const QImage& defaultGroupIcon() {
  return programIcon("group.png");
}

const QImage& componentIcon(const QString& progId) {
  return cached(progId).image;
}

const std::vector<std::uint8_t>& componentIconPixels(const QString& progId) {
  return cached(progId).pixels;
}

}  // namespace render
