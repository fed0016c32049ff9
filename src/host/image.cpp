// PNG files through SDL_image: the screen's 0x00RRGGBB pixels written as an RGB PNG (put in place
// only when complete), and any PNG read back as 0x00RRGGBB.
#include "host/image.h"

#include "host/output_file.h"

#include <SDL.h>
#include <SDL_image.h>

namespace host {

bool writePng(OutputFile& file, const uint32_t* pixels, int width, int height, std::string& error) {
    // The surface only borrows the pixels; XRGB8888 ignores the top byte.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        error = std::string("cannot make an image of the screen: ") + SDL_GetError();
        file.discard();
        return false;
    }
    SDL_RWops* out = SDL_RWFromFP(file.stream(), SDL_FALSE);
    const int result = out ? IMG_SavePNG_RW(surface, out, 1) : -1;
    SDL_FreeSurface(surface);
    if (result != 0) {
        error = "cannot write " + file.path() + ": " + IMG_GetError();
        file.discard();
        return false;
    }
    return file.commit(error);
}

bool savePng(const std::string& path, const uint32_t* pixels, int width, int height,
             std::string& error) {
    OutputFile file;
    return file.open(path, error) && writePng(file, pixels, width, height, error);
}

bool loadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    width = argb->w;
    height = argb->h;
    pixels.resize(static_cast<size_t>(width) * height);
    SDL_LockSurface(argb);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

} // namespace host
