#pragma once
// IconAtlas: the component icons of a renderer in one texture, so that an overview of thousands of
// blocks sends its icons as one array of textured quads instead of a pixel transfer per block.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace render {

class IconAtlas {
 public:
  // The texture's rectangle (s1, t1, s2, t2) of one icon.
  struct Slot {
    float s1, t1, s2, t2;
  };
  IconAtlas() = default;
  ~IconAtlas() = default;  // the texture goes with release(), in its own context
  IconAtlas(const IconAtlas&) = delete;
  IconAtlas& operator=(const IconAtlas&) = delete;

  // With the renderer's context current: the slot of an icon (kIconSize² RGBA rows from the bottom
  // up, as componentIconPixels gives them), uploaded at its first use; false when the atlas is
  // full, and the icon is drawn as pixels. `pixels` must stay put until the library changes (the
  // icon cache keeps them so); the atlas then starts over.
  bool slot(const std::vector<std::uint8_t>& pixels, Slot& out);
  // Binds the texture, set for sampling texels one to one.
  void bind() const;
  // With the context current: frees the texture; the next slot makes it again.
  void release();

  static constexpr int kSide = 512;

 private:
  unsigned m_texture = 0;
  std::uint32_t m_libraryGeneration = 0;
  std::unordered_map<const std::vector<std::uint8_t>*, int> m_slots;
};

}  // namespace render
