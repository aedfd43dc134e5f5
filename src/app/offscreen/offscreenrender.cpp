#include "app/offscreen/offscreenrender.h"

#include <GL/osmesa.h>
#include <QCommandLineParser>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

namespace app {

QString renderRequestError(const RenderRequest& r) {
  if (r.width < 1 || r.height < 1 || r.width > kMaxRenderSide || r.height > kMaxRenderSide ||
      static_cast<long long>(r.width) * r.height > kMaxRenderArea)
    return QStringLiteral("--size: each side 1 … %1 pixels and at most %2 pixels in all")
        .arg(kMaxRenderSide)
        .arg(kMaxRenderArea);
  const float minZoom = views::CStendor2View::kZoomTable[0],
              maxZoom = views::CStendor2View::kZoomTable[10];
  if (!std::isfinite(r.zoom) || r.zoom < minZoom || r.zoom > maxZoom)
    return QStringLiteral("--zoom: a number from %1 to %2").arg(minZoom).arg(maxZoom);
  if (!std::isfinite(r.panX) || !std::isfinite(r.panY) || std::fabs(r.panX) > kMaxRenderPan ||
      std::fabs(r.panY) > kMaxRenderPan)
    return QStringLiteral("--pan: two numbers from %1 to %2")
        .arg(-kMaxRenderPan)
        .arg(kMaxRenderPan);
  return {};
}

namespace {

// The options and how many numbers each takes.
struct RenderOption {
  const char* name;
  int values;
};
constexpr RenderOption kRenderOptions[] = {{"zoom", 1}, {"pan", 2}, {"size", 2}};
// Joins an option's numbers into its one value for the parser; no number contains it.
constexpr char16_t kValueSeparator = u'\x1f';

}  // namespace

RenderCommandLine parseRenderCommandLine(const QStringList& args) {
  RenderCommandLine cl;
  // QCommandLineParser gives an option one value: an option's numbers become one value
  // ("--pan=X<sep>Y", so a negative number stays a value), and every argument that is not an
  // option comes after "--" (so "-1" is a page, refused as such). An option without all of its
  // numbers is refused here, before the parser would take an option for one.
  QStringList forParser{args.value(0)}, positional;
  QString missing;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const RenderOption* option = nullptr;
    for (const RenderOption& o : kRenderOptions)
      if (a == QStringLiteral("--") + QLatin1String(o.name)) option = &o;
    if (option) {
      if (args.size() - 1 - i < option->values) {
        missing = QStringLiteral("%1 needs %2 number(s)").arg(a).arg(option->values);
        break;
      }
      forParser << a + u'=' + args.mid(i + 1, option->values).join(kValueSeparator);
      i += option->values;
    } else if (a.startsWith(u"--") && a.size() > 2) {
      forParser << a;
    } else if (a == u"--") {
      forParser << QStringLiteral("--\x1f");  // refused as unknown, not the parser's end of options
    } else {
      positional << a;
    }
  }
  QCommandLineParser parser;
  std::vector<QCommandLineOption> options;
  for (const RenderOption& o : kRenderOptions)
    options.emplace_back(QLatin1String(o.name), QString(), QStringLiteral("N"));
  for (const QCommandLineOption& o : options) parser.addOption(o);
  forParser << QStringLiteral("--") << positional;
  // The first refusal in the order given: an unknown option before the one that lacks numbers.
  if (!parser.parse(forParser)) {
    const QStringList unknown = parser.unknownOptionNames();
    cl.error = parser.errorText();
    if (!unknown.isEmpty()) {
      const QString name = QStringLiteral("--") + QString(unknown.front()).remove(kValueSeparator);
      cl.error = QStringLiteral("unknown option ") + name;
      for (const QString& a : args)  // as it was written, "--name=value" included
        if (a == name || a.startsWith(name + u'=')) {
          cl.error = QStringLiteral("unknown option ") + a;
          break;
        }
    }
    return cl;
  }
  if (!missing.isEmpty()) {
    cl.error = missing;
    return cl;
  }
  // Each option's numbers; an option given twice counts as given last.
  auto numbers = [&](int which, std::initializer_list<float*> out) {
    const RenderOption& o = kRenderOptions[which];
    if (!parser.isSet(options[static_cast<size_t>(which)])) return true;
    const QStringList words =
        parser.values(options[static_cast<size_t>(which)]).constLast().split(kValueSeparator);
    bool ok = words.size() == o.values;
    auto value = out.begin();
    for (const QString& word : words)
      if (ok) **value++ = word.toFloat(&ok);
    if (!ok)
      cl.error = QStringLiteral("--%1 needs %2 number(s)").arg(QLatin1String(o.name)).arg(o.values);
    return ok;
  };
  float width = 0, height = 0;
  if (!numbers(0, {&cl.request.zoom}) || !numbers(1, {&cl.request.panX, &cl.request.panY}) ||
      !numbers(2, {&width, &height}))
    return cl;
  const bool sized = parser.isSet(options[2]);
  positional = parser.positionalArguments();
  if (positional.size() != 3) {
    cl.error = QStringLiteral(
        "usage: stendor-render PAGE OUT.png FILE [--zoom Z] [--pan X Y] "
        "[--size W H]");
    return cl;
  }
  bool ok = false;
  cl.page = positional[0].toInt(&ok);
  if (!ok || cl.page < 0) {
    cl.error = QStringLiteral("PAGE: a page number from 0");
    return cl;
  }
  cl.outFile = positional[1], cl.projectFile = positional[2];
  if (sized) {
    // Whole numbers only; anything outside int is out of bounds anyway.
    const bool whole = std::isfinite(width) && std::isfinite(height) &&
                       width == std::floor(width) && height == std::floor(height);
    const bool inInt =
        std::fabs(width) <= kMaxRenderSide + 1 && std::fabs(height) <= kMaxRenderSide + 1;
    cl.request.width = whole && inInt ? static_cast<int>(width) : 0;
    cl.request.height = whole && inInt ? static_cast<int>(height) : 0;
  }
  cl.error = renderRequestError(cl.request);
  return cl;
}

QImage renderDesignView(const project::PageView* view, const RenderRequest& request) {
  if (!renderRequestError(request).isEmpty()) return {};
  const int w = request.width, h = request.height;
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
  if (!context) return {};
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  if (!OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, w, h)) {
    OSMesaDestroyContext(context);
    return {};
  }
  QImage image;
  {
    render::CDesignRenderer renderer(view);
    if (renderer.create(w, h) == 0) {
      renderer.setTransform(request.zoom, request.panX, request.panY);
      renderer.DrawFrame(true);
      glFinish();
      // OSMesa's rows run from the bottom up; copied row by row, so the picture costs one
      // image beside the pixels rather than two.
      image = QImage(w, h, QImage::Format_RGBA8888);
      for (int y = 0; !image.isNull() && y < h; ++y)
        std::memcpy(image.scanLine(y), &pixels[static_cast<size_t>(h - 1 - y) * w * 4],
                    static_cast<size_t>(w) * 4);
    }
  }
  OSMesaDestroyContext(context);
  return image;
}

}  // namespace app
