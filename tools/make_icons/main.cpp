// make_icons OUTDIR: writes vilo's icon (host/icon.h) as OUTDIR/NxN/apps/vilo.png in the hicolor
// theme's sizes. Run by the build; the PNGs are installed from the build tree.
#include "host/icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_icons OUTDIR\n", stderr);
        return 2;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
        host::drawIcon(size, pixels.data());
        const std::string side = std::to_string(size);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = (folder / "vilo.png").string();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
        const int result = surface ? IMG_SavePNG(surface, path.c_str()) : -1;
        if (surface) SDL_FreeSurface(surface);
        if (result != 0) {
            std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), IMG_GetError());
            return 1;
        }
    }
    return 0;
}
