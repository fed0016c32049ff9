// make_icons OUTDIR: writes vilo's icon (common/icon.h) as OUTDIR/NxN/apps/vilo.png and the hair
// script's as OUTDIR/NxN/mimetypes/text-x-vilo-hair-script.png in the hicolor theme's sizes. Run
// by the build; the PNGs are installed from the build tree.
#include "common/icon.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_icons OUTDIR\n", stderr);
        return 2;
    }
    struct Kind {
        void (*draw)(int, uint32_t*);
        const char* context;
        const char* name;
    };
    constexpr Kind kinds[] = {{host::drawIcon, "apps", "vilo.png"},
                              {host::drawSceneIcon, "mimetypes", "text-x-vilo-hair-script.png"}};
    for (const Kind& kind : kinds) {
        for (int size : {16, 32, 48, 64, 128, 256}) {
            std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
            kind.draw(size, pixels.data());
            const std::string side = std::to_string(size);
            const std::filesystem::path folder =
                std::filesystem::path(argv[1]) / (side + "x" + side) / kind.context;
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            const std::string path = (folder / kind.name).string();
            // 0xAARRGGBB words as R, G, B, A bytes, with straight alpha.
            std::vector<uint8_t> bytes(pixels.size() * 4);
            for (size_t i = 0; i < pixels.size(); ++i) {
                bytes[i * 4] = static_cast<uint8_t>(pixels[i] >> 16);
                bytes[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
                bytes[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
                bytes[i * 4 + 3] = static_cast<uint8_t>(pixels[i] >> 24);
            }
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(size);
            image.height = static_cast<png_uint_32>(size);
            image.format = PNG_FORMAT_RGBA;
            if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
                std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(),
                             image.message);
                return 1;
            }
        }
    }
    return 0;
}
