// The window's geometry: the picture's place in the drawable, and window points to screen pixels
// and back. Window points become drawable pixels by the window-to-drawable ratio (2 on a HiDPI
// display at 200 %). They then become picture pixels by the picture's scale.
#include "host/window_support/window_geometry.h"

#include <cmath>

namespace host {

int pictureHeight(Aspect aspect) {
    return aspect == Aspect::FourThree ? 480 : pc98::screenHeight;
}

namespace {

// The largest scale tried for the default: as large as --scale goes.
constexpr int largestScale = 16;

} // namespace

void windowSizeFor(int scale, Aspect aspect, int legendHeight, double pixelsPerPoint, int& windowW,
                   int& windowH) {
    const double ratio = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0;
    windowW = static_cast<int>(std::ceil(pc98::screenWidth * scale / ratio));
    windowH = static_cast<int>(std::ceil((pictureHeight(aspect) + legendHeight) * scale / ratio));
}

int fittingScale(int asked, int usableW, int usableH, Aspect aspect, int legendHeight,
                 double pixelsPerPoint) {
    int scale = asked > 0 ? asked : largestScale;
    for (; scale > 1; --scale) {
        int w = 0;
        int h = 0;
        windowSizeFor(scale, aspect, legendHeight, pixelsPerPoint, w, h);
        if (w <= usableW && h <= usableH) break;
    }
    return scale;
}

WindowGeometry windowGeometry(int windowW, int windowH, int drawableW, int drawableH, Aspect aspect,
                              bool fill, int legendHeight) {
    WindowGeometry g;
    g.windowW = windowW;
    g.windowH = windowH;
    g.drawableW = drawableW;
    g.drawableH = drawableH;
    const int pw = pc98::screenWidth;
    const int ph = pictureHeight(aspect);
    const int lh = legendHeight > 0 ? legendHeight : 0;
    int scale = 1;
    while (pw * (scale + 1) <= drawableW && (ph + lh) * (scale + 1) <= drawableH) ++scale;
    PictureRect& r = g.picture;
    PictureRect& l = g.legend;
    r.w = pw * scale;
    r.h = ph * scale;
    l.h = lh * scale;
    if (fill || r.w > drawableW || r.h + l.h > drawableH) {
        const double fit = std::fmin(static_cast<double>(drawableW) / pw,
                                     static_cast<double>(drawableH) / (ph + lh));
        r.w = static_cast<int>(pw * fit);
        r.h = static_cast<int>(ph * fit);
        l.h = static_cast<int>(lh * fit);
    }
    r.x = (drawableW - r.w) / 2;
    r.y = (drawableH - r.h - l.h) / 2;
    if (l.h > 0) {
        l.x = r.x;
        l.w = r.w;
        l.y = r.y + r.h;
    }
    return g;
}

// A point stands for the square from it to the next. So its centre is mapped.
ScreenPoint screenPointAt(const WindowGeometry& g, int windowX, int windowY) {
    ScreenPoint p;
    const PictureRect& r = g.picture;
    if (g.windowW <= 0 || g.windowH <= 0 || r.w <= 0 || r.h <= 0) return p;
    const double px = (windowX + 0.5) * g.drawableW / g.windowW - r.x;
    const double py = (windowY + 0.5) * g.drawableH / g.windowH - r.y;
    p.x = static_cast<int>(std::floor(px * pc98::screenWidth / r.w));
    p.y = static_cast<int>(std::floor(py * pc98::screenHeight / r.h));
    p.inside = p.x >= 0 && p.x < pc98::screenWidth && p.y >= 0 && p.y < pc98::screenHeight;
    return p;
}

void windowPointOf(const WindowGeometry& g, int screenX, int screenY, int& windowX, int& windowY) {
    const PictureRect& r = g.picture;
    windowX = windowY = 0;
    if (g.drawableW <= 0 || g.drawableH <= 0) return;
    const double px = r.x + (screenX + 0.5) * r.w / pc98::screenWidth;
    const double py = r.y + (screenY + 0.5) * r.h / pc98::screenHeight;
    windowX = static_cast<int>(px * g.windowW / g.drawableW);
    windowY = static_cast<int>(py * g.windowH / g.drawableH);
}

} // namespace host
