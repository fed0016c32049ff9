// Prints an animated GIF's frames: how many, each one's delay in hundredths of a second and the
// rectangle it covers, and the total time — a readable form for goldens. With --rows, each frame
// is laid over the picture so far and the rows whose pixels it changed are listed too, as runs
// `first-last/step` (a run of every other row has step 2), so that the order in which a picture
// builds up on the screen can be read off. With --last PNG, the picture the GIF ends on is also
// written to PNG, for a comparison with a screenshot.
#include "host/run/png.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <string>
#include <vector>

namespace {

// The rows listed as runs of a common step of 1 or 2.
std::string rowRuns(const std::vector<int>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        const int step = j < rows.size() && rows[j] - rows[i] <= 2 ? rows[j] - rows[i] : 0;
        while (step > 0 && j < rows.size() && rows[j] - rows[j - 1] == step) ++j;
        char run[40];
        if (j - i == 1)
            std::snprintf(run, sizeof run, " %d", rows[i]);
        else
            std::snprintf(run, sizeof run, " %d-%d/%d", rows[i], rows[j - 1], step);
        out += run;
        i = j;
    }
    return out.empty() ? " none" : out;
}

// Lays frame `i` over the canvas (RGB per pixel, transparent pixels left as they are) and returns
// the rows it changed.
std::vector<int> layOver(const GifFileType* gif, int i, std::vector<unsigned>& canvas) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb;
    DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), i, &gcb);
    std::vector<int> changed;
    for (int y = 0; y < d.Height; ++y) {
        bool rowChanged = false;
        for (int x = 0; x < d.Width; ++x) {
            const int index = image.RasterBits[y * d.Width + x];
            if (index == gcb.TransparentColor || !map || index >= map->ColorCount) continue;
            const GifColorType c = map->Colors[index];
            const unsigned rgb = static_cast<unsigned>(c.Red << 16 | c.Green << 8 | c.Blue);
            unsigned& pixel = canvas[(d.Top + y) * gif->SWidth + d.Left + x];
            if (pixel != rgb) rowChanged = true;
            pixel = rgb;
        }
        if (rowChanged) changed.push_back(d.Top + y);
    }
    return changed;
}

} // namespace

int main(int argc, char** argv) {
    const bool rows = argc == 3 && std::strcmp(argv[1], "--rows") == 0;
    const bool last = argc == 4 && std::strcmp(argv[1], "--last") == 0;
    if (argc != 2 && !rows && !last) {
        std::fprintf(stderr, "usage: gif_info [--rows | --last LAST.png] FILE.gif\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "gif_info: cannot read %s: %s\n", path, GifErrorString(error));
        return 1;
    }
    std::printf("screen %dx%d, %d frames\n", gif->SWidth, gif->SHeight, gif->ImageCount);
    // giflib keeps the extensions before the first image with that image.
    if (gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = first.ExtensionBlocks[e];
            const ExtensionBlock& sub = first.ExtensionBlocks[e + 1];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 &&
                sub.Bytes[0] == 1)
                std::printf("loop %d\n", sub.Bytes[1] | sub.Bytes[2] << 8);
        }
    }
    std::vector<unsigned> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight, ~0u);
    long total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
        std::printf("frame %d: delay %d, at %d,%d size %dx%d", i, gcb.DelayTime, d.Left, d.Top,
                    d.Width, d.Height);
        if (rows || last) {
            const std::vector<int> changed = layOver(gif, i, canvas);
            if (rows) std::printf(", rows changed:%s", rowRuns(changed).c_str());
        }
        std::printf("\n");
        total += gcb.DelayTime;
    }
    std::printf("total %ld hundredths\n", total);
    if (last) {
        // Pixels no frame covered are black.
        for (unsigned& pixel : canvas) pixel = pixel == ~0u ? 0 : pixel;
        std::string pngError;
        if (!host::savePng(argv[2], canvas.data(), gif->SWidth, gif->SHeight, pngError)) {
            std::fprintf(stderr, "gif_info: %s\n", pngError.c_str());
            DGifCloseFile(gif, &error);
            return 1;
        }
    }
    DGifCloseFile(gif, &error);
    return 0;
}
