/*
 * Packs icons into one square texture, uploading each the first time it is asked for and returning
 * its texture coordinates. Cells are numbered in order of first use, and a changed library
 * generation restarts the numbering. An upload leaves no texture bound, so bind() has to follow
 * the slot() calls.
 */
#include "views/render/iconatlas.h"

#include <GL/gl.h>

#include "project/library.h"
#include "views/render/componenticon.h"

namespace render {
namespace {

// Each icon keeps a transparent texel around it, so that no sample strays into a neighbour.
constexpr int kStride = kIconSize + 2;
constexpr int kPerRow = IconAtlas::kSide / kStride;

}  // namespace

bool IconAtlas::slot(const std::vector<std::uint8_t>& pixels, Slot& out) {
  if (pixels.size() != static_cast<std::size_t>(kIconSize * kIconSize * 4)) return false;
  const std::uint32_t generation = project::library().generation();
  if (generation != m_libraryGeneration) {
    m_slots.clear();
    m_libraryGeneration = generation;
  }
  // The key is the vector's address, not its contents: a cached icon must stay in place,
  // unchanged, until the generation changes.
  auto it = m_slots.find(&pixels);
  if (it == m_slots.end()) {
    // Cells fill row by row: index kPerRow + 2 is column 2 of row 1.
    const int index = static_cast<int>(m_slots.size());
    if (index >= kPerRow * kPerRow) return false;
    if (!m_texture) {
      glGenTextures(1, &m_texture);
      glBindTexture(GL_TEXTURE_2D, m_texture);
      // Zeroed because a null upload would leave the texels between icons undefined.
      const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kSide * kSide * 4), 0);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   clear.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (index % kPerRow) * kStride + 1,
                    (index / kPerRow) * kStride + 1, kIconSize, kIconSize, GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    it = m_slots.emplace(&pixels, index).first;
  }
  // A quarter texel in: a minified icon's samples fall on texel edges, where rounding would
  // otherwise choose between neighbours.
  const float x = static_cast<float>((it->second % kPerRow) * kStride + 1) + 0.25f,
              y = static_cast<float>((it->second / kPerRow) * kStride + 1) + 0.25f;
  // Both corners carry the quarter-texel shift, so the span stays exactly kIconSize texels.
  out = {x / kSide, y / kSide, (x + kIconSize) / kSide, (y + kIconSize) / kSide};
  return true;
}

void IconAtlas::bind() const {
  glBindTexture(GL_TEXTURE_2D, m_texture);
}

void IconAtlas::release() {
  // Slots go with the texture, since a new one would hold none of their icons.
  if (m_texture) glDeleteTextures(1, &m_texture);
  m_texture = 0;
  m_slots.clear();
}

}  // namespace render
