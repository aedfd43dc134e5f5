/*
 * Draws one page's design view with fixed-function OpenGL and finds which part of it lies under
 * the mouse. A frame and a pick share one path: drawScene sorts the records into group boxes,
 * links and blocks and draws these three passes in that order, a pick running it in GL selection
 * mode with codes loaded as names. create must succeed with a context current before frames or
 * picks do anything. The transform, mouse and band setters only store values for the next drawing.
 * Link curves and the blocks of a small zoom are gathered into shared batch arrays, which each
 * pass empties before it ends.
 */
#include "views/render/designrenderer.h"

#include "views/render/componenticon.h"
#include "views/render/iconatlas.h"

#include <FTGL/ftgl.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "project/common.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace render {

using project::CCommon;
using project::ComponentRecord;

namespace {

// Colours of this form hold red in the lowest byte, as colourRef unpacks them: 0x3333FF is red
// 255, green 51, blue 51, a bright red and not a blue.
constexpr std::uint32_t kHighlightLink = 0x3333FF;
constexpr std::uint32_t kSelectedFlagOutline = 0x181878;
// The name PickAt puts at the bottom of the name stack. A hit that still carries it came from
// something drawn without a pick code and is passed over.
constexpr GLuint kNoName = 0xFFFFFFFF;

void colour(float r, float g, float b, float a) {
  glColor4f(r, g, b, a);
}

void colourRef(std::uint32_t c, float alpha) {
  glColor4f((c & 0xFF) / 255.f, ((c >> 8) & 0xFF) / 255.f, ((c >> 16) & 0xFF) / 255.f, alpha);
}

// With y running up the corners go counterclockwise as long as x1 < x2 and y1 < y2. Face culling
// is on, so a quad given with one pair of corners swapped is not drawn.
void quad(float x1, float y1, float x2, float y2, float z) {
  glBegin(GL_QUADS);
  glVertex3f(x1, y1, z);
  glVertex3f(x2, y1, z);
  glVertex3f(x2, y2, z);
  glVertex3f(x1, y2, z);
  glEnd();
}

void polygon(std::initializer_list<PointF> points, float z, GLenum mode = GL_POLYGON) {
  glBegin(mode);
  for (const PointF& p : points) glVertex3f(p.x, p.y, z);
  glEnd();
}

constexpr int kPrefetchAhead = 32;

// The points a one-dimensional evaluator over [0, 1] gives for a Bézier curve of `order` control
// points at parameter t, computed as the GL's own evaluator does (Horner's scheme with the
// binomial coefficients built up step by step), so that a batched curve lands on the same pixels.
void bezierPoint(const GLfloat* cp, int order, GLfloat t, GLfloat* out) {
  // A single control point is the whole curve; the code below would read a second one.
  if (order < 2) {
    out[0] = cp[0], out[1] = cp[1], out[2] = cp[2];
    return;
  }
  // Holds the binomial coefficient of the next control point. For order 4 it starts at 3, the loop
  // makes it 3 * 2 / 2 = 3 and then 3 * 1 / 3 = 1, the weights 3, 3, 1 after the first point. For
  // order 2 the loop does not run and the line below is plain interpolation between two points.
  GLfloat bincoeff = static_cast<GLfloat>(order - 1);
  const GLfloat s = 1.0f - t;
  for (int k = 0; k < 3; ++k) out[k] = s * cp[k] + bincoeff * t * cp[3 + k];
  GLfloat powert = t * t;
  cp += 6;
  for (int i = 2; i < order; ++i, powert *= t, cp += 3) {
    bincoeff *= static_cast<GLfloat>(order - i);
    bincoeff *= 1.0f / static_cast<GLfloat>(i);
    for (int k = 0; k < 3; ++k) out[k] = s * out[k] + bincoeff * powert * cp[k];
  }
}

// The primary record is the one at the front of the selection; an empty selection has none, and
// the test for that must come before front().
bool isPrimary(CCommon& common, int record) {
  const auto& sel = common.selection();
  return !sel.empty() && sel.front() == record;
}

void selectionColour(CCommon& common, int record) {
  if (isPrimary(common, record))
    colour(1, 0.4f, 0, 0.8f);
  else
    colour(1, 0.2f, 0.2f, 0.8f);
}

}  // namespace

// Gives the first of these fonts that is installed, or an empty string. The renderer then works
// without a font: textWidth gives 0 and DrawLabel draws nothing.
QString designFontFile() {
  for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    if (QFile::exists(QString::fromLatin1(path))) return QString::fromLatin1(path);
  return {};
}

CDesignRenderer::CDesignRenderer(const project::PageView* view) : m_view(view), m_index(view) {}

// Deleting display lists and font textures acts on the current GL context, so the view's context
// must be current when the renderer is destroyed.
CDesignRenderer::~CDesignRenderer() {
  release();
}

// Can be called repeatedly and before create: each handle is cleared once it is freed. Afterwards
// m_created is false, so DrawFrame and PickAt return at once until create succeeds again.
void CDesignRenderer::release() {
  delete m_font;
  m_font = nullptr;
  if (m_quadric) gluDeleteQuadric(m_quadric);
  m_quadric = nullptr;
  if (m_diamondList) glDeleteLists(m_diamondList, 2);
  m_diamondList = 0;
  m_icons.release();
  m_created = false;
}

// Returns 0 on success and -1 without a context. A font that is missing or does not load is no
// failure, the view only has no texts.
int CDesignRenderer::create(int width, int height) {
  // Without a current context there is nothing to draw into.
  if (!glGetString(GL_VERSION)) return -1;
  // A second create first frees what the first one made, so lists, quadric and font are not
  // leaked.
  release();
  glShadeModel(GL_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glClearColor(1, 0.984f, 0.941f, 1);
  const QString fontFile = designFontFile();
  if (!fontFile.isEmpty()) {
    auto* font = new FTTextureFont(QFile::encodeName(fontFile).constData());
    // 32 points at 72 dots per inch make 32 units to the em. Labels are scaled down from that: a
    // caption at 0.4 is about 12.8 world units to the em.
    if (font->Error() == 0 && font->FaceSize(32, 72)) {
      m_font = font;
      // Every label needs it: measured once, with the context current (see the font's notes).
      const FTBBox q = m_font->BBox(L"Q");
      m_lineHeight = (q.Upper().Yf() - q.Lower().Yf()) * 1.15f;
    } else {
      delete font;
    }
  }
  m_quadric = gluNewQuadric();
  // The halo lists get numbers of their own: the views of one window share a list namespace, and
  // fixed numbers would let one view's release delete another's halos.
  m_diamondList = glGenLists(2);
  glNewList(m_diamondList, GL_COMPILE);
  // Four slices turn the disk into a diamond, the sixteen of the next list into a near circle. The
  // halo's radius of 10 leaves 4 units showing around a contact marker of radius 6.
  gluDisk(m_quadric, 0, 10, 4, 1);
  glEndList();
  glNewList(m_diamondList + 1, GL_COMPILE);
  gluDisk(m_quadric, 0, 10, 16, 1);
  glEndList();
  m_transform.zoom = 1;
  // Must be set before setViewport, which loads the matrices only for a created renderer.
  m_created = true;
  setViewport(width, height);
  return 0;
}

// Before create this only remembers the size. Afterwards it also loads the matrices, so the
// context has to be current.
void CDesignRenderer::setViewport(int width, int height) {
  m_transform.width = width;
  m_transform.height = height;
  if (m_created) setProjection(false, 0, 0, 0);
}

// The GL matrices change only with the next setProjection, in a presented frame, a resize or a
// pick. Calculations through m_transform, such as clientToWorld, use the new values at once.
void CDesignRenderer::setTransform(float zoom, float panX, float panY) {
  m_transform.zoom = zoom;
  m_transform.panX = panX;
  m_transform.panY = panY;
}

// In client pixels; drawLinks turns them into world units for the free end of a link that is being
// drawn.
void CDesignRenderer::setMouse(int x, int y) {
  m_mouseX = x, m_mouseY = y;
}

// Two opposite corners in world units, not pixels: drawRubberBand sends them through the same
// matrices as the scene.
void CDesignRenderer::setBand(float x1, float y1, float x2, float y2) {
  m_band[0] = x1, m_band[1] = y1, m_band[2] = x2, m_band[3] = y2;
}

// Either function may be empty. A makeCurrent that returns false makes DrawFrame skip the frame.
void CDesignRenderer::setPresenter(std::function<bool()> makeCurrent,
                                   std::function<void()> swapBuffers) {
  m_makeCurrent = std::move(makeCurrent);
  m_swapBuffers = std::move(swapBuffers);
}

// Sets up a view with the origin in the middle of the window, y running up and one unit to a pixel
// at zoom 1. The eye at 999 with a range of -1000 to 1000 shows depths from -1 to 1999, a larger z
// being nearer.
void CDesignRenderer::setProjection(bool pick, int x, int y, int size) {
  const int w = m_transform.width, h = m_transform.height;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (pick) {
    GLint viewport[4] = {0, 0, w, h};
    // The pick matrix must come before glOrtho, as it narrows the finished projection to the
    // square around the mouse. GL counts y from the bottom, hence h - y.
    gluPickMatrix(x, h - y, size, size, viewport);
  }
  glOrtho(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 999, 0, 0, 0, 0, 1, 0);
  // The pan comes before the scale and is therefore in pixels: at zoom 2 and panX 50, world x 100
  // lands at 2 * 100 - 50 = 150 pixels right of the centre. The scale leaves z alone, so zooming
  // does not shift the depth layers.
  glTranslatef(-m_transform.panX, m_transform.panY, 0);
  glScalef(m_transform.zoom, m_transform.zoom, 1);
}

// Replaces the one name PickAt has pushed, so what is drawn next reports this code. It stays
// loaded until the next call; each part with a code of its own must set it before drawing.
void CDesignRenderer::name(int code) {
  if (m_picking) glLoadName(static_cast<GLuint>(code));
}

// --- a frame ---

void CDesignRenderer::DrawFrame(bool present) {
  if (!m_created) return;
  if (present) {
    if (m_makeCurrent && !m_makeCurrent()) return;
    setProjection(false, 0, 0, 0);
  }
  // The previous frame left alpha writes off, and glClear obeys the mask: without this line the
  // clear would not reset the alpha.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The frame stays opaque: blending tints the colours but leaves the cleared alpha alone, so a
  // grabbed or saved frame looks as it does on the screen.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  drawGrid();
  drawScene(present);
  drawRubberBand();
  glFlush();
  if (present && m_swapBuffers) m_swapBuffers();
}

void CDesignRenderer::drawGrid() {
  const float W = kWorldHalfWidth, H = kWorldHalfHeight;
  glLineWidth(2);
  glDisable(GL_LINE_STIPPLE);
  colour(0.6f, 0.6f, 0.6f, 0.8f);
  polygon({{-W, H}, {W, H}, {W, -H}, {-W, -H}}, 0, GL_LINE_LOOP);
  polygon({{-W, 0}, {W, 0}}, 0, GL_LINES);
  polygon({{0, H}, {0, -H}}, 0, GL_LINES);
  // The fine lines are a tenth of this step in whole units, so it must be at least 10: a step of 0
  // would keep the loops below from ending. A major step of 100 gives lines at 100, 200 and so on,
  // then fine ones at 10, 20, 30.
  const int major = majorGridStep(m_transform.zoom);
  glLineWidth(1);
  // Lines out of sight would only be clipped away: just those in sight (and a pixel more) are sent.
  const WorldRect seen = m_transform.visibleRect().grown(2 / m_transform.zoom);
  // Major lines go first. All lines lie at depth 0, and under GL's default depth test a later one
  // at the same depth is rejected, so the fainter fine lines do not tint the major ones or the
  // axes drawn before.
  for (int pass = 0; pass < 2; ++pass) {
    const int d = pass == 0 ? major : major / 10;
    colour(0.6f, 0.6f, 0.6f, pass == 0 ? 0.6f : 0.4f);
    glBegin(GL_LINES);
    for (int y = d; y < H; y += d) {
      if (y >= seen.bottom && y <= seen.top) glVertex3f(-W, y, 0), glVertex3f(W, y, 0);
      if (-y >= seen.bottom && -y <= seen.top) glVertex3f(-W, -y, 0), glVertex3f(W, -y, 0);
    }
    for (int x = d; x < W; x += d) {
      if (x >= seen.left && x <= seen.right) glVertex3f(x, H, 0), glVertex3f(x, -H, 0);
      if (-x >= seen.left && -x <= seen.right) glVertex3f(-x, H, 0), glVertex3f(-x, -H, 0);
    }
    glEnd();
  }
}

// The order matters: links are drawn without the depth test and so lie over the group boxes, and
// as they leave no depth behind, the blocks drawn after them cover them. The count restarts here
// and later sizes PickAt's buffer.
void CDesignRenderer::drawScene(bool decorations) {
  m_drawnCount = 0;
  sortScene();
  drawGroupBoxes();
  drawLinks();
  drawBlocks(decorations);
}

void CDesignRenderer::drawRubberBand() {
  glLineWidth(2);
  colour(0, 0, 0, 0.5f);
  polygon({{m_band[0], m_band[1]},
           {m_band[0], m_band[3]},
           {m_band[2], m_band[3]},
           {m_band[2], m_band[1]}},
          1, GL_LINE_LOOP);
}

WorldRect CDesignRenderer::sceneArea() const {
  WorldRect area = m_transform.visibleRect();
  // A pick takes in its own square too, so a point outside the visible part still finds its
  // records.
  if (m_picking)
    area = {std::min(area.left, m_pick.left), std::min(area.bottom, m_pick.bottom),
            std::max(area.right, m_pick.right), std::max(area.top, m_pick.top)};
  const float zoom = m_transform.zoom;
  // Link curves have a thickness and page flags an outline, which can reach into sight from
  // outside. At zoom 0.5 two pixels are 4 units, so the area grows by at least 5.
  return area.grown(std::max(linkReach(zoom), 2 / zoom) + 1);
}

// The records that may be in sight, from the spatial index, sorted into the three passes, each
// in table order.
void CDesignRenderer::sortScene() {
  CCommon& common = m_view->session().common();
  m_groupBoxes.clear(), m_links.clear(), m_blocks.clear();
  // The full walk takes the whole table without touching the index; the later tests by view and
  // visibility still apply.
  if (m_fullWalk) {
    m_candidates.resize(static_cast<size_t>(common.recordCount()));
    std::iota(m_candidates.begin(), m_candidates.end(), 0);
  } else {
    // The index must be brought up to date before it is queried. listHighlightedLinks relies on
    // this update as well when it asks for the links at a record.
    m_index.update(common);
    m_index.query(sceneArea(), m_candidates);
  }
  const size_t count = m_candidates.size();
  for (size_t k = 0; k < count; ++k) {
    // Each record is an allocation of its own: ask early for the first line of the records a
    // little ahead (kind, host and place), and for the link fields of the links among them once
    // that line has come.
    if (k + kPrefetchAhead < count) {
      const ComponentRecord& ahead = common.record(m_candidates[k + kPrefetchAhead]);
      __builtin_prefetch(&ahead.hostView);
      __builtin_prefetch(&ahead.savedRect().bottom);
    }
    if (k + kPrefetchAhead / 2 < count) {
      const ComponentRecord& ahead = common.record(m_candidates[k + kPrefetchAhead / 2]);
      if (ahead.isLink) __builtin_prefetch(&ahead.link.firstRecord);
    }
    const int i = m_candidates[k];
    if (!common.isValidIndex(i)) continue;
    const ComponentRecord& r = common.record(i);
    if (r.isLink) {
      // Links are kept whatever view they belong to, since a link between two pages may need a
      // flag here; drawLinks decides. The ends and contacts are copied so that the prefetching
      // there can use them without reading the link's record.
      m_links.push_back(
          {i, r.link.firstRecord, r.link.secondRecord, r.link.firstContNum, r.link.secondContNum});
      continue;
    }
    if (r.isOperatorView || r.hostView != m_view) continue;
    // Culled before the kind is asked: most records of a large page are out of sight.
    const auto& s = r.savedRect();
    if (!isVisible(m_transform, s.left, s.top, s.width(), s.height())) continue;
    if (r.isGroupBox())
      m_groupBoxes.push_back(i);
    else if (r.control)
      m_blocks.push_back(i);
  }
  listHighlightedLinks();
}

namespace {

// Whether a link takes a number: it has its ends (or follows the mouse) and one of them is
// selected.
bool isHighlighted(const CCommon& common, const ComponentRecord& l) {
  const int a = l.link.firstRecord, b = l.link.secondRecord;
  if (!l.isLink || !common.isValidIndex(a)) return false;
  if (!l.link.beingDrawn && !common.isValidIndex(b)) return false;
  return common.record(a).selected || (common.isValidIndex(b) && common.record(b).selected);
}

}  // namespace

// Highlighted links are numbered in table order over the whole table, in sight or not: they are
// found from the selection (the selected records are those of the selection), through the links
// at each selected record.
void CDesignRenderer::listHighlightedLinks() {
  CCommon& common = m_view->session().common();
  m_highlighted.clear();
  if (m_fullWalk) {
    for (int i = 0; i < common.recordCount(); ++i)
      if (isHighlighted(common, common.record(i))) m_highlighted.push_back(i);
    return;
  }
  for (const int s : common.selection()) {
    // An entry of the selection whose record is not marked selected is skipped, so both ways of
    // finding the links rest on the same flag.
    if (!common.isValidIndex(s) || !common.record(s).selected) continue;
    for (const int link : m_index.linksAt(s))
      if (common.isValidIndex(link) && isHighlighted(common, common.record(link)))
        m_highlighted.push_back(link);
  }
  // A link with both ends selected is found twice, once from each. Finds of 12, 7 and 7 become 7,
  // 12, which get the numbers 1 and 2. drawLinks searches this list by halving, so it has to stay
  // sorted.
  std::sort(m_highlighted.begin(), m_highlighted.end());
  m_highlighted.erase(std::unique(m_highlighted.begin(), m_highlighted.end()), m_highlighted.end());
}

// --- pass 1: group boxes ---

void CDesignRenderer::drawGroupBoxes() {
  CCommon& common = m_view->session().common();
  for (const int i : m_groupBoxes) {
    ComponentRecord& r = common.record(i);
    const auto& s = r.savedRect();
    if (s.width() == 180) r.wide = 1;
    // Counted before the pick test, so a pick that draws few records still leaves the count of the
    // whole scene for the next pick's buffer.
    ++m_drawnCount;
    // Handles reach 5 units out; the caption stays inside the box.
    if (m_picking && !touchesPick(s.left - 5, s.top - 5, s.right + 5, s.bottom + 5)) continue;
    glPushMatrix();
    // From here the box is drawn from its own origin. World y runs up, so the rectangle's top, its
    // smaller y, is the lower edge on the screen.
    glTranslatef(s.left, s.top, 0);
    DrawGroupBox(i, r.selected != 0);
    glPopMatrix();
  }
}

void CDesignRenderer::DrawGroupBox(int record, bool selected) {
  const ComponentRecord& r = m_view->session().common().record(record);
  const float w = r.savedRect().width(), h = r.savedRect().height();
  // Four corners (906 to 909) and four edges (902 to 905) each load their own code, so a pick
  // tells which handle was hit. They lie outside the box at depth 1, nearer than the body at 0.8,
  // so a pick square touching both reports the handle.
  if (selected) {
    colour(0.95f, 0.9f, 0.6f, 0.9f);
    name(pickCode(record, 906));
    polygon({{-5, -5}, {10, -5}, {10, 0}, {0, 0}, {0, 10}, {-5, 10}}, 1);
    name(pickCode(record, 909));
    polygon({{w + 5, -5}, {w + 5, 10}, {w, 10}, {w, 0}, {w - 10, 0}, {w - 10, -5}}, 1);
    name(pickCode(record, 907));
    polygon({{-5, h + 5}, {-5, h - 10}, {0, h - 10}, {0, h}, {10, h}, {10, h + 5}}, 1);
    name(pickCode(record, 908));
    polygon({{w, h}, {w, h - 10}, {w + 5, h - 10}, {w + 5, h + 5}, {w - 10, h + 5}, {w - 10, h}},
            1);
    colour(0.9f, 0.95f, 0.6f, 0.9f);
    name(pickCode(record, 904));
    // The edges fill what the 10 unit arms of the corners leave: a box 200 wide gets 10 to 190.
    // Below a width of 20 the corners change places and face culling drops this quad.
    quad(10, -5, w - 10, 0, 1);
    name(pickCode(record, 905));
    quad(10, h, w - 10, h + 5, 1);
    name(pickCode(record, 903));
    quad(-5, 10, 0, h - 10, 1);
    name(pickCode(record, 902));
    quad(w, 10, w + 5, h - 10, 1);
  }
  // Back to the box itself; otherwise the body would report the code of the last handle drawn.
  name(pickCode(record, 0));
  const std::uint32_t g = r.groupColor;
  // Mixes 30 percent of the colour with white, one channel at a time from the low byte: 255 stays
  // 1 and 0 becomes 0.7, so pure red 0x0000FF turns into 1, 0.7, 0.7.
  auto pale = [](std::uint32_t c) { return 1 - (1 - (c & 0xFF) / 255.f) * 0.3f; };
  glColor4f(pale(g), pale(g >> 8), pale(g >> 16), 0.9f);
  quad(0, 0, w, h, 0.8f);
  colourRef(g, 0.5f);
  // The caption strip, in the stronger colour. The depths 0.8, 0.9 and 0.99 put strip and caption
  // each in front of what was drawn before.
  quad(1, 1, w - 1, 24, 0.9f);
  colour(0, 0, 0, 0.9f);
  glPushMatrix();
  glTranslatef(w / 2, 12, 0.99f);
  DrawLabel(r.caption, 1, 0.4f, 1000);
  glPopMatrix();
}

// --- pass 2: links ---

void CDesignRenderer::drawLinks() {
  // While the project runs no links are drawn, and a pick cannot hit one either.
  if (m_view->session().state().running) return;
  CCommon& common = m_view->session().common();
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_DEPTH_TEST);
  // Only what can reach into sight (or into the pick square) is drawn: a link curve stays inside
  // the hull of its control points, so a page's far links cost no evaluator work.
  const WorldRect area = m_picking ? m_pick : m_transform.visibleRect();
  const float curveReach = linkReach(m_transform.zoom), flagReach = 2 / m_transform.zoom;
  // Every link reads both end records and their contact slots, scattered over the table: ask for
  // the records a few links ahead, and for the slots once those records have arrived.
  constexpr size_t kRecordsAhead = 8, kSlotsAhead = 4;
  const size_t count = m_links.size();
  for (size_t k = 0; k < count; ++k) {
    if (k + kRecordsAhead < count) prefetchEnds(m_links[k + kRecordsAhead]);
    if (k + kSlotsAhead < count) prefetchEndSlots(m_links[k + kSlotsAhead]);
    const int i = m_links[k].record;
    const ComponentRecord& l = common.record(i);
    const int a = m_links[k].first, b = m_links[k].second;
    if (!common.isValidIndex(a)) continue;
    name(pickCode(i, 0));
    const ComponentRecord& first = common.record(a);
    const PointF start = linkEndPoint(first, l.link.firstContNum);
    PointF end;
    if (l.link.beingDrawn) {
      end = m_transform.clientToWorld(static_cast<float>(m_mouseX), static_cast<float>(m_mouseY));
    } else {
      if (!common.isValidIndex(b)) continue;
      end = linkEndPoint(common.record(b), l.link.secondContNum);
    }
    const bool highlighted =
        first.selected || (common.isValidIndex(b) && common.record(b).selected);
    // The place in the sorted list plus one: with 7, 12 and 30 highlighted, link 12 gets number 2.
    // The number counts links out of sight too, so it does not change with scrolling. 0 means no
    // label.
    const int number =
        highlighted
            ? static_cast<int>(std::lower_bound(m_highlighted.begin(), m_highlighted.end(), i) -
                               m_highlighted.begin()) +
                  1
            : 0;
    if (l.link.samePage || l.link.beingDrawn) {
      if (l.hostView != m_view) continue;
      // Most links of a large page are far away: the ends tell so before the curve is made.
      if (!linkCurveReach(start, end).grown(curveReach).touches(area)) continue;
      const bool horizontal = l.link.firstSide != 6;
      const ControlPoints points = linkControlPoints(start, end, horizontal);
      if (!points.bounds().grown(curveReach).touches(area)) continue;
      const std::uint32_t c = highlighted || l.selected ? kHighlightLink : l.linkColor;
      // A batched curve has no label. drawCurve writes one only for a number above 0 and from zoom
      // 1 on, so just those curves are left out of the batch.
      if (batching() && (number == 0 || m_transform.zoom < 1)) {
        batchCurve(points, c);
      } else {
        // With the depth test off, later drawing covers earlier. The waiting curves go first to
        // keep the table order where curves cross.
        flushCurves();
        drawCurve(points, number, c);
      }
      continue;
    }
    // A link between two pages: a flag at each end that lies in this view.
    const ComponentRecord& second = common.record(b);
    // Each flag carries the caption of the component at the other end, so it tells where the link
    // leads.
    auto flag = [&](const ComponentRecord& at, int contact, PointF p, bool input,
                    const QString& text) {
      if (at.hostView != m_view || !pageFlagBounds(p).grown(flagReach).touches(area)) return;
      const project::ContactSlot& s =
          at.contacts[contact >= 1 && contact <= 100 ? contact - 1 : 100];
      DrawPageFlag(p, input, text, l.selected ? kSelectedFlagOutline : s.lineColour,
                   l.selected ? kHighlightLink : s.fillColour);
    };
    flushCurves();
    flag(first, l.link.firstContNum, start, false, second.caption);
    flag(second, l.link.secondContNum, end, true, first.caption);
  }
  // The remaining curves must go while smoothing is on and the depth test off. drawBlocks uses the
  // same vertex array and has to find it empty.
  flushCurves();
  glDisable(GL_LINE_SMOOTH);
  glEnable(GL_DEPTH_TEST);
}

void CDesignRenderer::prefetchEnds(const LinkItem& link) const {
  const CCommon& common = m_view->session().common();
  const ComponentRecord& l = common.record(link.record);
  __builtin_prefetch(&l.hostView);
  __builtin_prefetch(&l.link);
  __builtin_prefetch(&l.selected);
  prefetchLinkEnds(common, link.first, link.second);
}

void CDesignRenderer::prefetchEndSlots(const LinkItem& link) const {
  prefetchLinkSlots(m_view->session().common(), link.first, link.firstContact, link.second,
                    link.secondContact);
}

// Draws one curve at once, without the batch and without asking whether it is in sight.
void CDesignRenderer::DrawLinkCurve(PointF start, PointF end, int number, std::uint32_t c,
                                    bool horizontal) {
  drawCurve(linkControlPoints(start, end, horizontal), number, c);
}

void CDesignRenderer::drawCurve(const ControlPoints& points, int number, std::uint32_t c) {
  // Room for seven control points of three coordinates; linkControlPoints must not give more.
  // batchCurve relies on the same limit.
  GLfloat control[7 * 3];
  GLint n = 0;
  for (const PointF& p : points) {
    control[n * 3] = p.x, control[n * 3 + 1] = p.y, control[n * 3 + 2] = 0.95f;
    ++n;
  }
  glMap1f(GL_MAP1_VERTEX_3, 0, 1, 3, n, control);
  glEnable(GL_MAP1_VERTEX_3);
  glLineWidth(3 * m_transform.zoom);
  colourRef(c, 0.8f);
  // Has to be at least 1, because the parameter below is divided by it. The line width of 3 grows
  // with the zoom, so a link keeps its thickness in relation to the blocks.
  const int segments = curveSegments(points, m_transform.zoom);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= segments; ++i) glEvalCoord1f(static_cast<GLfloat>(i) / segments);
  glEnd();
  glDisable(GL_MAP1_VERTEX_3);
  if (m_transform.zoom >= 1 && number > 0) {
    // The number stands on a 24 by 10 box in the link's colour, with the text a little nearer than
    // the box.
    const PointF at = linkLabelAnchor(points);
    glPushMatrix();
    glTranslatef(at.x, at.y, 0);
    colourRef(c, 0.8f);
    quad(-12, -5.5f, 12, 4.5f, 4.9f);
    colour(0, 0, 0, 0.8f);
    glTranslatef(0, 0, 5);
    DrawLabel(QString::asprintf("%d", number), 1, 0.3f, 1000);
    glPopMatrix();
  }
}

void CDesignRenderer::batchCurve(const ControlPoints& points, std::uint32_t c) {
  GLfloat control[7 * 3];
  int n = 0;
  for (const PointF& p : points) {
    control[n * 3] = p.x, control[n * 3 + 1] = p.y, control[n * 3 + 2] = 0.95f;
    ++n;
  }
  // Curves of one colour in a row (most of a page's) share one call and no colour array.
  const int vertex = static_cast<int>(m_batchVertices.size() / 3);
  // A run starts wherever the colour differs from the curve before. Strips coloured A, A, B make
  // two runs, starting at strips 0 and 2; only the starts are kept, the end of a run being the
  // start of the next.
  if (m_curveRuns.empty() || m_curveRuns.back().colour != c)
    m_curveRuns.push_back({c, static_cast<int>(m_stripFirsts.size()), vertex});
  const int segments = curveSegments(points, m_transform.zoom);
  // Hairline curves are a segment or two each: as separate lines they are one draw for the run
  // instead of one per strip (the GL draws a strip as its lines anyway).
  const bool asLines = isHairline(m_transform.zoom);
  if (!asLines) {
    m_stripFirsts.push_back(vertex);
    m_stripCounts.push_back(segments + 1);
  }
  GLfloat previous[3];
  for (int i = 0; i <= segments; ++i) {
    GLfloat v[3];
    bezierPoint(control, n, static_cast<GLfloat>(i) / segments, v);
    // As separate lines each segment needs both its ends, so the previous point is sent again: two
    // segments give 4 vertices here, but 3 as a strip.
    if (asLines && i > 0) m_batchVertices.insert(m_batchVertices.end(), previous, previous + 3);
    if (!asLines || i > 0) m_batchVertices.insert(m_batchVertices.end(), v, v + 3);
    std::copy(v, v + 3, previous);
  }
}

void CDesignRenderer::flushCurves() {
  if (m_curveRuns.empty()) return;
  glLineWidth(3 * m_transform.zoom);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, m_batchVertices.data());
  // Must give the same answer as in batchCurve, since hairline runs have vertices but no strips.
  // The zoom may therefore not change between gathering and flushing.
  const bool asLines = isHairline(m_transform.zoom);
  for (size_t k = 0; k < m_curveRuns.size(); ++k) {
    const bool last = k + 1 == m_curveRuns.size();
    colourRef(m_curveRuns[k].colour, 0.8f);
    if (asLines) {
      const int first = m_curveRuns[k].firstVertex;
      const int end =
          last ? static_cast<int>(m_batchVertices.size() / 3) : m_curveRuns[k + 1].firstVertex;
      glDrawArrays(GL_LINES, first, end - first);
      continue;
    }
    const int first = m_curveRuns[k].firstStrip;
    const int end = last ? static_cast<int>(m_stripFirsts.size()) : m_curveRuns[k + 1].firstStrip;
    glMultiDrawArrays(GL_LINE_STRIP, m_stripFirsts.data() + first, m_stripCounts.data() + first,
                      end - first);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  m_batchVertices.clear(), m_curveRuns.clear();
  m_stripFirsts.clear(), m_stripCounts.clear();
}

// Corners go in the same order as in quad, for face culling. The colour is repeated for each of
// the four vertices, because the two arrays are read side by side.
void CDesignRenderer::batchQuad(float x1, float y1, float x2, float y2, float z,
                                const float* rgba) {
  const float v[12] = {x1, y1, z, x2, y1, z, x2, y2, z, x1, y2, z};
  m_batchVertices.insert(m_batchVertices.end(), v, v + 12);
  for (int k = 0; k < 4; ++k) m_batchColours.insert(m_batchColours.end(), rgba, rgba + 4);
}

void CDesignRenderer::flushQuads() {
  if (m_batchVertices.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, m_batchVertices.data());
  glColorPointer(4, GL_FLOAT, 0, m_batchColours.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_batchVertices.size() / 3));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  m_batchVertices.clear(), m_batchColours.clear();
}

void CDesignRenderer::DrawPageFlag(PointF p, bool inputEnd, const QString& text,
                                   std::uint32_t outline, std::uint32_t fill) {
  glPushMatrix();
  // The shape spans 7 to 99, so at an input its right tip ends about 6 units left of the contact
  // (99 - 105.005), at an output its left tip starts about 6 right of it (7 - 1.015). That is the
  // radius of a contact marker, which stays free.
  glTranslatef(inputEnd ? p.x - 105.005f : p.x - 1.015f, p.y, 0);
  colourRef(fill, 0.8f);
  polygon({{10.01f, -6}, {96.01f, -6}, {99, 0}, {96.01f, 6}, {10.01f, 6}, {7, 0}}, 2);
  if (m_transform.zoom > 0.75f) {
    colourRef(outline, 0.95f);
    glLineWidth(2);
    polygon({{10.01f, -6}, {96.01f, -6}, {99, 0}, {96.01f, 6}, {10.01f, 6}, {7, 0}}, 2.1f,
            GL_LINE_LOOP);
    colour(0.13f, 0.13f, 0.13f, 0.8f);
    glTranslatef(10.5f, 1, 2.2f);
    // 86 is the length of the flag's straight part, from 10.01 to 96.01.
    DrawLabel(text, 0, 0.2f, 86);
  }
  glPopMatrix();
}

// --- pass 3: blocks ---

void CDesignRenderer::drawBlocks(bool decorations) {
  CCommon& common = m_view->session().common();
  const int count = static_cast<int>(m_blocks.size());
  // Below 0.5 a block is its quads and its icon alone. Each block keeps to its own depth band,
  // nearer than every later one, so a pixel shows the first block over it whatever the order of
  // sending: all quads go first, then the icons.
  const bool batchedBodies = batching() && m_transform.zoom < 0.5f;
  for (int rank = 0; rank < count; ++rank) {
    const int i = m_blocks[static_cast<size_t>(rank)];
    ComponentRecord& r = common.record(i);
    const auto& s = r.savedRect();
    // Drawing writes to the record here: a width of 180 marks it as wide, which gives the block
    // its contact label boxes. Nothing in this pass takes the mark back.
    if (s.width() == 180) r.wide = 1;
    ++m_drawnCount;
    if (m_picking) {
      // The block, its contact markers (6 out) and its caption above it.
      const float half = std::min(textWidth(r.caption.left(255)) * 0.4f, 1000.f) / 2 + 1;
      const float cx = s.left + s.width() / 2.0f;
      if (!touchesPick(std::min<float>(s.left - 8, cx - half), s.top - 8,
                       std::max<float>(s.right + 8, cx + half), s.bottom + 60))
        continue;
    }
    const DepthBand band = blockDepthBand(rank, count);
    if (batchedBodies) {
      batchBlock(i, band, r.selected && decorations);
      continue;
    }
    glPushMatrix();
    glTranslatef(s.left, s.top, band.offset);
    // The block's own layers, up to about 5, are pressed into its depth band, so nothing of it
    // reaches into the band of another block.
    glScalef(1, 1, band.scale);
    DrawBlock(i, r.selected && decorations);
    if (m_transform.zoom >= 0.5f) drawContactMarkers(i);
    glPopMatrix();
  }
  if (!batchedBodies) return;
  flushQuads();
  // Icons the atlas has no room for follow as pixels.
  m_iconsAsPixels.clear();
  // A page has few types among thousands of blocks: the first few types met keep their places
  // for the frame, instead of a lookup by ProgID per block.
  constexpr std::size_t kFrameTypes = 16;
  m_frameIcons.clear();
  for (int rank = 0; rank < count; ++rank) {
    const ComponentRecord& r = common.record(m_blocks[static_cast<size_t>(rank)]);
    const auto& s = r.savedRect();
    const DepthBand band = blockDepthBand(rank, count);
    auto known = std::find_if(m_frameIcons.begin(), m_frameIcons.end(),
                              [&](const FrameIcon& t) { return *t.progId == r.progId; });
    // Points at the ProgID inside the record instead of copying it. That holds for this frame
    // only, which is why the list is cleared before each use.
    FrameIcon icon{&r.progId, false, {}};
    if (known == m_frameIcons.end()) {
      // A type without a place in the atlas is remembered as well, so the atlas is not asked again
      // for each of its blocks. Types beyond the sixteenth are looked up block by block.
      icon.placed = m_icons.slot(componentIconPixels(r.progId), icon.slot);
      if (m_frameIcons.size() < kFrameTypes) m_frameIcons.push_back(icon);
    } else {
      icon = *known;
    }
    if (!icon.placed) {
      m_iconsAsPixels.push_back(rank);
      continue;
    }
    const IconAtlas::Slot& slot = icon.slot;
    // The icon is centred by its corner: a block at 100 and 180 wide gives 100 + 90 - 16 = 174.
    const PointF at = m_transform.pixelCorner(s.left + s.width() / 2.0f - kIconSize / 2,
                                              s.top + s.height() / 2.0f - kIconSize / 2);
    const float x = at.x, y = at.y, z = band.offset + band.scale * 4;
    const float v[12] = {
        x, y, z, x + kIconSize, y, z, x + kIconSize, y + kIconSize, z, x, y + kIconSize, z};
    const float t[8] = {slot.s1, slot.t1, slot.s2, slot.t1, slot.s2, slot.t2, slot.s1, slot.t2};
    m_batchVertices.insert(m_batchVertices.end(), v, v + 12);
    m_batchTexCoords.insert(m_batchTexCoords.end(), t, t + 8);
  }
  if (!m_batchVertices.empty()) {
    beginIcons();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_batchVertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, m_batchTexCoords.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_batchVertices.size() / 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    endIcons();
    m_batchVertices.clear(), m_batchTexCoords.clear();
  }
  // Pixels ignore the matrices, so the zoom is given separately: at 0.25 the 32 pixel icon covers
  // 8. It is set back to 1 after the loop for whatever draws pixels next.
  glPixelZoom(m_transform.zoom, m_transform.zoom);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const int rank : m_iconsAsPixels) {
    const ComponentRecord& r = common.record(m_blocks[static_cast<size_t>(rank)]);
    const auto& s = r.savedRect();
    const DepthBand band = blockDepthBand(rank, count);
    glRasterPos3f(s.left + s.width() / 2.0f - kIconSize / 2,
                  s.top + s.height() / 2.0f - kIconSize / 2, band.offset + band.scale * 4);
    glDrawPixels(kIconSize, kIconSize, GL_RGBA, GL_UNSIGNED_BYTE,
                 componentIconPixels(r.progId).data());
  }
  glPixelZoom(1, 1);
}

// DrawBlock's quads below zoom 0.5, placed in the block's depth band here instead of by the
// model-view matrix.
void CDesignRenderer::batchBlock(int record, const DepthBand& band, bool selected) {
  CCommon& common = m_view->session().common();
  const ComponentRecord& r = common.record(record);
  const auto& s = r.savedRect();
  const float left = s.left, top = s.top;
  const float w = s.width(), h = s.height();
  // Does by hand what glTranslatef and glScalef do for DrawBlock: local depth z becomes offset +
  // scale * z. Sizes, colours and layers must match DrawBlock's, or blocks would change their look
  // at zoom 0.5.
  auto add = [&](float x1, float y1, float x2, float y2, float z, const float* rgba) {
    batchQuad(left + x1, top + y1, left + x2, top + y2, band.offset + band.scale * z, rgba);
  };
  if (selected) {
    // The selection quad is 3 units larger on each side and has the same depth as the outline sent
    // after it. Under the default depth test the first one keeps the pixel, so the rim of a
    // selected block shows the selection colour.
    static constexpr float primary[4] = {1, 0.4f, 0, 0.8f}, other[4] = {1, 0.2f, 0.2f, 0.8f};
    add(-3, -3, w + 3, h + 3, 1, isPrimary(common, record) ? primary : other);
  }
  static constexpr float outline[4] = {0.14f, 0.14f, 0.14f, 0.8f};
  static constexpr float debugFill[4] = {0.99f, 0.6f, 0.6f, 0.99f},
                         fill[4] = {0.9f, 0.9f, 0.9f, 0.8f};
  add(0, 0, w, h, 1, outline);
  add(1, 1, w - 1, h - 1, 2, r.isDebug ? debugFill : fill);
  if (!r.wide) return;
  static constexpr float labelBox[4] = {0.4f, 0.4f, 0.4f, 0.5f};
  const int present = r.contacts.presentCount();
  for (int k = 0; k < present; ++k) {
    const project::ContactSlot& c = r.contacts[k];
    if (c.side != 1 && c.side != 2) continue;
    // Side 1 has its boxes at the left, side 2 at the right: for a width of 180 from 10.8 to 68.4
    // and from 111.6 to 169.2. Other sides get none.
    const float x1 = c.side == 1 ? 0.06f * w : 0.62f * w, x2 = c.side == 1 ? 0.38f * w : 0.94f * w;
    add(x1, h * c.yFraction - 8 - 1, x2, h * c.yFraction + 8 + 1, 3, labelBox);
  }
}

// Draws in the block's own frame, with the origin at the rectangle's left and top; the caller has
// already set the place and the depth band. What is drawn grows with the zoom: halos and caption
// from 0.5, column lines above 0.75, contact names from 1, descriptions from 3.
void CDesignRenderer::DrawBlock(int record, bool selected) {
  const ComponentRecord& r = m_view->session().common().record(record);
  const float w = r.savedRect().width(), h = r.savedRect().height();
  const float zoom = m_transform.zoom;
  const int present = r.contacts.presentCount();
  name(pickCode(record, 0));
  if (selected) {
    selectionColour(m_view->session().common(), record);
    quad(-3, -3, w + 3, h + 3, 1);
    if (zoom >= 0.5f) {
      for (int k = 0; k < present; ++k) {
        const project::ContactSlot& c = r.contacts[k];
        bool known;
        const PointF p = contactPosition(c.side, c.yFraction, w, h, known);
        if (!known) continue;
        glPushMatrix();
        glTranslatef(p.x, p.y, 1);
        // The halo follows the marker's shape: types 19 and 20 get the diamond list, others the
        // round one.
        glCallList(c.type == 19 || c.type == 20 ? m_diamondList : m_diamondList + 1);
        glPopMatrix();
      }
    }
  }
  colour(0.14f, 0.14f, 0.14f, 0.8f);
  quad(0, 0, w, h, 1);
  if (r.isDebug)
    colour(0.99f, 0.6f, 0.6f, 0.99f);
  else
    colour(0.9f, 0.9f, 0.9f, 0.8f);
  quad(1, 1, w - 1, h - 1, 2);
  if (zoom >= 0.5f) {
    if (zoom > 0.75f) {
      glLineWidth(2);
      colour(0.5f, 0.5f, 0.5f, 0.8f);
      glBegin(GL_LINES);
      // The two lines stand 19 units either side of the middle and leave a 38 unit column for the
      // 32 unit icon, 3 units free on each side.
      glVertex3f(w / 2 - 19, h - 1, 3), glVertex3f(w / 2 - 19, 1, 2);
      glVertex3f(w / 2 + 19, h - 1, 3), glVertex3f(w / 2 + 19, 1, 2);
      glEnd();
    }
    if (zoom >= 0.75f)
      colour(0, 0, 0, 0.9f);
    else
      colour(0.4f, 0.4f, 0.4f, 0.5f);
    glPushMatrix();
    glTranslatef(w / 2, h + 9, 4);
    DrawLabel(r.caption, 1, 0.4f, 1000);
    glPopMatrix();
  }
  if (r.wide) {
    for (int k = 0; k < present; ++k) {
      const project::ContactSlot& c = r.contacts[k];
      if (c.side != 1 && c.side != 2) continue;
      const float x1 = c.side == 1 ? 0.06f * w : 0.62f * w,
                  x2 = c.side == 1 ? 0.38f * w : 0.94f * w;
      float y1 = h * c.yFraction - 8, y2 = h * c.yFraction + 8;
      // One unit up to zoom 1, half a unit from 1.5 to 3, otherwise none. With a height of 100, a
      // fraction of 0.5 and zoom 2 the box runs from 41.5 to 58.5.
      const float grow = zoom <= 1 ? 1 : (zoom >= 1.5f && zoom <= 3) ? 0.5f : 0;
      y1 -= grow, y2 += grow;
      if (zoom <= 0.75f)
        colour(0.4f, 0.4f, 0.4f, 0.5f);
      else
        colour(0.14f, 0.14f, 0.14f, 0.8f);
      quad(x1, y1, x2, y2, 3);
      if (zoom >= 1) {
        glLineWidth(1);
        colour(0.5f, 0.5f, 0.5f, 0.8f);
        polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, 3, GL_LINE_LOOP);
        colour(0.98f, 0.98f, 0.98f, 1);
        glPushMatrix();
        glTranslatef((x1 + x2) / 2, (y1 + y2) / 2, 4);
        // The text may be as wide as the box less 2 units on each side: for a width of 180 that is
        // 57.6 - 4 = 53.6.
        DrawLabel(zoom >= 3 ? c.description : c.name, 1, zoom >= 3 ? 0.15f : 0.3f, 0.32f * w - 4);
        glPopMatrix();
      }
    }
  }
  drawIcon(record, w, h);
}

void CDesignRenderer::drawIcon(int record, float w, float h) {
  // The same icon as the component's leaf in the library tree.
  const ComponentRecord& r = m_view->session().common().record(record);
  const auto& pixels = componentIconPixels(r.progId);
  const float x = w / 2 - kIconSize / 2, y = h / 2 - kIconSize / 2;
  IconAtlas::Slot slot;
  if (iconsAsQuads() && m_icons.slot(pixels, slot)) {
    // In the block's frame, which starts at its rectangle's top left.
    const float left = r.savedRect().left, top = r.savedRect().top;
    // pixelCorner works in world units while the matrices are in the block's frame, so the block's
    // corner is added before the call and taken off again after it.
    const PointF at = m_transform.pixelCorner(left + x, top + y);
    drawIconQuad(at.x - left, at.y - top, slot);
    return;
  }
  glRasterPos3f(x, y, 4);
  glPixelZoom(m_transform.zoom, m_transform.zoom);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(kIconSize, kIconSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelZoom(1, 1);
}

void CDesignRenderer::drawIconQuad(float x, float y, const IconAtlas::Slot& slot) {
  beginIcons();
  glBegin(GL_QUADS);
  glTexCoord2f(slot.s1, slot.t1), glVertex3f(x, y, 4);
  glTexCoord2f(slot.s2, slot.t1), glVertex3f(x + kIconSize, y, 4);
  glTexCoord2f(slot.s2, slot.t2), glVertex3f(x + kIconSize, y + kIconSize, 4);
  glTexCoord2f(slot.s1, slot.t2), glVertex3f(x, y + kIconSize, 4);
  glEnd();
  endIcons();
}

bool CDesignRenderer::iconsAsQuads() const {
  return !m_picking && m_transform.zoom < 0.5f;
}

// Pairs with endIcons, and only icon quads belong between the two: the replaced colours, the
// texture and the missing smoothing would change any other quad or text drawn then.
void CDesignRenderer::beginIcons() {
  // The texels land as the pixels would: unsmoothed edges, the texel's colour as it is.
  glDisable(GL_POLYGON_SMOOTH);
  glEnable(GL_TEXTURE_2D);
  m_icons.bind();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void CDesignRenderer::endIcons() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_POLYGON_SMOOTH);
}

void CDesignRenderer::drawContactMarkers(int record) {
  const ComponentRecord& r = m_view->session().common().record(record);
  const float w = r.savedRect().width(), h = r.savedRect().height();
  const float zoom = m_transform.zoom;
  const int present = r.contacts.presentCount();
  for (int k = 0; k < present; ++k) {
    const project::ContactSlot& c = r.contacts[k];
    const MarkerStyle& style = markerStyle(c.type);
    bool known;
    const PointF p = contactPosition(c.side, c.yFraction, w, h, known);
    if (!known || !style.drawn) continue;
    // Contacts are coded from 1, like the contact numbers in links, because 0 stands for the block
    // itself. The marker lies nearer than the block's body, so a pick on the overlap reports the
    // contact.
    name(pickCode(record, k + 1));
    glPushMatrix();
    glTranslatef(p.x, p.y, 3);
    if (style.diamond) {
      colourRef(style.line, 1);
      gluDisk(m_quadric, 0, 6, 4, 1);
    } else {
      colourRef(style.fill, 0.95f);
      gluDisk(m_quadric, 0, 6, 16, 1);
      if (zoom > 0.75f) {
        // The smoothed ring leaves no depth behind, but a block drawn over this one hides it.
        glEnable(GL_LINE_SMOOTH);
        glDepthMask(GL_FALSE);
        glLineWidth(2);
        colourRef(style.line, 0.7f);
        glBegin(GL_LINE_LOOP);
        // Sixteen points, one each eighth of pi, the same division as the disk below, so the ring
        // follows its edge.
        for (int s = 0; s < 16; ++s)
          glVertex3f(6 * std::cos(s * M_PI / 8), 6 * std::sin(s * M_PI / 8), 1);
        glEnd();
        glDisable(GL_LINE_SMOOTH);
        glDepthMask(GL_TRUE);
      }
    }
    if (zoom > 0.75f) {
      colour(0.13f, 0.13f, 0.13f, 0.8f);
      glPushMatrix();
      glTranslatef(-0.5f, 0.5f, 2);
      DrawLabel(QString::fromLatin1(style.letter), 1, 0.3f, 1000);
      glPopMatrix();
    }
    if (c.side == 1 && c.flagA && zoom > 1) {
      colour(0.13f, 0.13f, 0.13f, 0.8f);
      glPushMatrix();
      glTranslatef(6, 0, 2);
      DrawLabel(QString(QChar(0x01A9)), 0, 0.2f, 1000);
      glPopMatrix();
    }
    glPopMatrix();
  }
}

// --- texts ---

float CDesignRenderer::textWidth(const QString& text) const {
  if (!m_font) return 0;
  return m_font->Advance(text.toStdWString().c_str());
}

// The text is centred vertically on the current origin. Alignment 1 also centres each line
// horizontally, other values start it at the origin. maxWidth counts in world units after scaling.
void CDesignRenderer::DrawLabel(const QString& text, int alignment, float scale, float maxWidth) {
  if (!m_font || text.isEmpty()) return;
  const float lineHeight = m_lineHeight;
  const std::vector<QString> lines =
      breakLabel(text, scale, maxWidth, [this](const QString& t) { return textWidth(t); });
  const float n = static_cast<float>(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const float dx = alignment == 1 ? -textWidth(lines[i]) / 2 : 0;
    glPushMatrix();
    glScalef(scale, scale, 1);
    // Baselines go down from the middle: one line sits half a line height below the origin, two
    // lines at 0 and one line height below. The shift follows the scale and is therefore in font
    // units, as textWidth gives it.
    glTranslatef(dx, -(static_cast<float>(i + 1) - n / 2) * lineHeight, 0);
    m_font->Render(lines[i].toStdWString().c_str());
    glPopMatrix();
  }
}

// --- picking ---

bool CDesignRenderer::touchesPick(float left, float bottom, float right, float top) const {
  return WorldRect{left, bottom, right, top}.touches(m_pick);
}

// Returns the code of the nearest thing within the square, or kPickNothing. It does not make the
// context current itself, so the caller must have done so.
int CDesignRenderer::PickAt(int x, int y, int size) {
  if (!m_created) return kPickNothing;
  // Only what can touch the pick square is drawn: the result is the same, the pick is cheap.
  const float half = size / 2.0f + 1;
  // Client y runs down and world y up, so y + half gives the lower corner. For a size of 5, half
  // is 3.5, a pixel more than the square itself.
  const PointF a = m_transform.clientToWorld(x - half, y + half),
               b = m_transform.clientToWorld(x + half, y - half);
  m_pick = {a.x, a.y, b.x, b.y};
  // A hit with one name takes 4 numbers: the name count, the nearest and farthest depth and the
  // name. The space is an estimate from the last scene's count and the table's size. The buffer
  // must be handed over before selection mode is entered.
  std::vector<GLuint> buffer(static_cast<size_t>(m_drawnCount + 20) * 4 +
                             static_cast<size_t>(m_view->session().common().recordCount()) * 4);
  glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
  setProjection(true, x, y, size);
  m_picking = true;
  // The grid and the rubber band carry no pick code: the grid's hits could only be ignored, so it
  // is left out; the band is drawn with an empty name stack.
  glPushName(kNoName);
  drawScene(false);
  glPopName();
  drawRubberBand();
  m_picking = false;
  const GLint hits = glRenderMode(GL_RENDER);
  setProjection(false, 0, 0, 0);
  // A negative count means that the buffer ran over. A square of one pixel gathers fewer hits and
  // gets a second try; its own failure ends the search, so this goes at most one call deep.
  if (hits <= 0) return size > 1 ? PickAt(x, y, 1) : kPickNothing;
  int best = kPickNothing;
  GLuint bestDepth = 0xFFFFFFFF;
  size_t at = 0;
  for (GLint h = 0; h < hits && at + 3 <= buffer.size(); ++h) {
    const GLuint names = buffer[at], zmin = buffer[at + 1];
    const GLuint code =
        names > 0 && at + 3 + names <= buffer.size() ? buffer[at + 3 + names - 1] : kNoName;
    // A smaller depth value is nearer. Of several hits at the same depth the first one drawn
    // stays, as the comparison is strict.
    if (code != kNoName && zmin < bestDepth) {
      bestDepth = zmin;
      best = static_cast<int>(code);
    }
    // Records vary in length: a rubber band hit has no name and takes 3 numbers, the others take
    // 4.
    at += 3 + names;
  }
  return best;
}

}  // namespace render
