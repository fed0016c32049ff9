// Planting, step by step:
// - the root is stored in the working record at once;
// - the wait for the button's release;
// - the tip wait: each poll draws a rubber-band line twice in complement mode, so each pair
//   leaves the page as it was;
// - then the guide line in the hair colour, the length and angle, and the counter on the menu
//   bar.
#include "app/planting.h"

#include <cmath>

#include "console/menu_bar.h"
#include "hair/growth_settings.h"
#include "hair/hair_table.h"
#include "platform/crt_line.h"
#include "platform/lio.h"
#include "platform/mouse_calls.h"

namespace {

constexpr int solidPattern = 0xFFFF;
constexpr int complementMode = 2;
constexpr int lineShape = 0;
constexpr int plainLine = 0;
// 180 divided by 3.1415927 rather than by pi: the factor the angles have always been made with.
constexpr double degreesPerRadian = 57.29577866666166;

void waitForLeftRelease() {
    do mousePoll();
    while (mouseState.leftDown != 0);
}

} // namespace

HairShape hairShape(int rootX, int rootY, int tipX, int tipY) {
    // Both offsets carry one pixel more, so a tip on the root points up and to the right.
    const double dx = (tipX - rootX) + 1.0;
    const double dy = (rootY - tipY) + 1.0;
    HairShape shape;
    shape.length = static_cast<int>(std::sqrt(dx * dx + dy * dy) + 0.5);
    // A tip one pixel left of and below the root has no direction. It gets angle 0. That is what
    // the arc tangent of (0, 0) gives, without asking it.
    const int raw =
        dx == 0.0 && dy == 0.0 ? 0 : static_cast<int>(std::atan2(dy, dx) * degreesPerRadian + 0.5);
    shape.angle = (raw + 360) % 360;
    return shape;
}

void plantHair() {
    HairRecord& hair = hairTable[hairCount];
    hair.rootX = mouseState.x;
    hair.rootY = mouseState.y;
    waitForLeftRelease();

    for (;;) {
        mousePoll();
        if (mouseState.leftDown != 0 || mouseState.rightDown != 0) break;
        for (int i = 0; i < 2; ++i)
            gdcLine(hair.rootX, hair.rootY, mouseState.x, mouseState.y, solidPattern,
                    complementMode, lineShape);
    }
    if (mouseState.leftDown == 0) return; // the right button drops the hair
    if (hairCount >= hairLimit) {
        waitForLeftRelease();
        return;
    }

    setMouseCursor(0);
    lioLine(hair.rootX, hair.rootY, mouseState.x, mouseState.y, growthSettings.hairColor, plainLine,
            0, lioPatternBlock());
    setMouseCursor(1);
    const HairShape shape = hairShape(hair.rootX, hair.rootY, mouseState.x, mouseState.y);
    hair.length = static_cast<int16_t>(shape.length);
    hair.angle = static_cast<int16_t>(shape.angle);
    ++hairCount;
    showHairCount();
    waitForLeftRelease();
}
