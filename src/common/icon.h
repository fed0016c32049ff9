// vilo's icon, drawn by code: a round bald head with a few wavy strands growing from its crown,
// on a transparent background. Pure: no SDL, no state. The window can give it to
// SDL_SetWindowIcon. tools/make_icons writes the installed PNGs with it.
#pragma once

#include <cstdint>

namespace host {

constexpr int iconMinSize = 16;
constexpr int iconMaxSize = 256;

// Fills size × size pixels, row by row from the top. Each is 0xAARRGGBB with straight (not
// premultiplied) alpha: SDL_PIXELFORMAT_ARGB8888. A size outside 16..256 is clamped into it.
// So `rgba` must hold at least the clamped size squared.
void drawIcon(int size, uint32_t* rgba);
// The icon of a hair script (a scene), the same way: a sheet of paper with the head on it.
void drawSceneIcon(int size, uint32_t* rgba);

} // namespace host
