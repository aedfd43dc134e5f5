#pragma once
// CDesignRenderer: draws a page's block diagram with OpenGL 1.x into whatever context is current,
// and tells which drawn object lies under a point (picking). It reads the component table and
// the selection directly and keeps no copy of them.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "views/render/geometry/rendergeometry.h"
#include "views/render/geometry/sceneindex.h"
#include "views/render/iconatlas.h"

class FTFont;
class GLUquadric;

namespace project {
class PageView;
}

namespace render {

class CDesignRenderer {
 public:
  // `view` is the host-view identity records are compared with.
  explicit CDesignRenderer(const project::PageView* view);
  ~CDesignRenderer();
  CDesignRenderer(const CDesignRenderer&) = delete;
  CDesignRenderer& operator=(const CDesignRenderer&) = delete;

  // With a current context: 0 when the state, font and display lists are set up, −1 without a
  // usable context. A missing font only means no texts. Creating again first releases what the
  // last creation made, so that context must still be current.
  int create(int width, int height);
  // With the context of the last creation current: frees its font, quadric and display lists.
  // Until the next creation nothing is drawn or picked. The destructor releases too.
  void release();
  bool isCreated() const { return m_created; }
  void setViewport(int width, int height);
  // What the view hands over before it draws.
  void setTransform(float zoom, float panX, float panY);
  void setMouse(int x, int y);
  void setBand(float x1, float y1, float x2, float y2);
  // Present: also (re)makes the context current, sets viewport and projection, draws the
  // selection decorations and swaps the buffers, through these two (optional) operations.
  void setPresenter(std::function<bool()> makeCurrent, std::function<void()> swapBuffers);

  void DrawFrame(bool present);
  // Pick code of the nearest object under the client point (y downwards) or −1.
  int PickAt(int x, int y, int size);

  void DrawLabel(const QString& text, int alignment, float scale, float maxWidth);
  void DrawLinkCurve(PointF start, PointF end, int number, std::uint32_t colour, bool horizontal);
  void DrawPageFlag(PointF point, bool inputEnd, const QString& text, std::uint32_t outline,
                    std::uint32_t fill);
  void DrawGroupBox(int record, bool selected);
  void DrawBlock(int record, bool selected);

  int drawnCount() const { return m_drawnCount; }
  // Walks the whole table each frame instead of asking the spatial index: the pictures and picks
  // the index gives must be the same.
  void setFullWalk(bool on) { m_fullWalk = on; }
  const SceneIndex& sceneIndex() const { return m_index; }
  // Sends every block and link of a frame as a call of its own, as picking does, instead of in
  // batches: the pictures must be the same.
  void setUnbatched(bool on) { m_unbatched = on; }
  bool hasFont() const { return m_font != nullptr; }
  const ViewTransform& transform() const { return m_transform; }

 private:
  void setProjection(bool pick, int x, int y, int size);
  void drawGrid();
  void drawScene(bool decorations);
  // What a frame (or a pick) may touch: the view, the pick square, and what links reach beyond
  // their control points.
  WorldRect sceneArea() const;
  void sortScene();
  void listHighlightedLinks();
  void drawGroupBoxes();
  void drawLinks();
  void drawCurve(const ControlPoints& points, int number, std::uint32_t colour);
  void drawBlocks(bool decorations);
  void drawContactMarkers(int record);
  // A frame's plain link curves and (at the small zooms) plain block bodies go to the batch and
  // are sent together at its flush, in the order they came: a call per curve or quad costs more
  // than drawing it once thousands are in sight.
  void batchCurve(const ControlPoints& points, std::uint32_t colour);
  void batchQuad(float x1, float y1, float x2, float y2, float z, const float* rgba);
  void batchBlock(int record, const DepthBand& band, bool selected);
  void flushCurves();
  void flushQuads();
  bool batching() const { return !m_picking && !m_unbatched; }
  void drawRubberBand();
  void drawIcon(int record, float w, float h);
  // Below zoom 0.5 a presented frame draws icons as textured quads of the atlas (what the GL makes
  // of a pixel transfer too), so that an overview sends them together; picks keep the pixels.
  bool iconsAsQuads() const;
  // An icon's quad at (x, y) of the model-view frame.
  void drawIconQuad(float x, float y, const IconAtlas::Slot& slot);
  void beginIcons();
  void endIcons();
  float textWidth(const QString& text) const;
  // While picking: whether a world rectangle can touch the pick square.
  bool touchesPick(float left, float bottom, float right, float top) const;
  void name(int code);

  const project::PageView* m_view;
  FTFont* m_font = nullptr;
  float m_lineHeight = 0;  // of a label line: the font's box of "Q" × 1.15
  GLUquadric* m_quadric = nullptr;
  unsigned m_diamondList = 0;  // the diamond halo; the disk halo is the next list
  IconAtlas m_icons;
  ViewTransform m_transform;
  int m_mouseX = 0, m_mouseY = 0;
  float m_band[4] = {-1e6f, -1e6f, -1e6f, -1e6f};
  int m_drawnCount = 0;
  bool m_created = false;
  bool m_picking = false;
  WorldRect m_pick;  // the pick square in world units
  std::function<bool()> m_makeCurrent;
  std::function<void()> m_swapBuffers;
  // A link as the table walk found it: what the link pass needs of the link record itself.
  struct LinkItem {
    int record, first, second, firstContact, secondContact;
  };
  void prefetchEnds(const LinkItem& link) const;
  void prefetchEndSlots(const LinkItem& link) const;
  SceneIndex m_index;
  bool m_fullWalk = false;
  bool m_unbatched = false;
  // The batch: x, y, z per vertex, and r, g, b, a per quad vertex; the curves' strips by first
  // vertex and count (hairline curves are pairs of vertices instead), and their runs of one colour
  // by first strip and first vertex.
  std::vector<float> m_batchVertices, m_batchColours, m_batchTexCoords;
  std::vector<int> m_stripFirsts, m_stripCounts;
  struct CurveRun {
    std::uint32_t colour;
    int firstStrip, firstVertex;
  };
  std::vector<CurveRun> m_curveRuns;
  // The records of the frame being drawn: those the index gives, then by pass; and the links
  // highlighted by the selection, in table order, which their numbers count. Refilled by every
  // scene pass (kept only so their memory is reused).
  std::vector<int> m_candidates;
  std::vector<int> m_groupBoxes, m_blocks;
  std::vector<LinkItem> m_links;
  std::vector<int> m_highlighted;
  std::vector<int> m_iconsAsPixels;  // ranks of the blocks whose icon found no room in the atlas
  struct FrameIcon {
    const QString* progId;
    bool placed;
    IconAtlas::Slot slot;
  };
  std::vector<FrameIcon> m_frameIcons;  // the types of a frame's blocks and their atlas places
};

// The TrueType file the renderer uses: Liberation Sans (Arial's metric twin) when the system
// has it, else DejaVu Sans; empty when neither is found.
QString designFontFile();

}  // namespace render
