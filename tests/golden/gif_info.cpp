// Prints an animated GIF's frames: how many, each one's delay in hundredths of a second and the
// rectangle it covers, and the total time — a readable form for goldens.
#include <cstdio>
#include <gif_lib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_info FILE.gif\n");
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "gif_info: cannot read %s: %s\n", argv[1], GifErrorString(error));
        return 1;
    }
    std::printf("screen %dx%d, %d frames\n", gif->SWidth, gif->SHeight, gif->ImageCount);
    long total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
        std::printf("frame %d: delay %d, at %d,%d size %dx%d\n", i, gcb.DelayTime, d.Left, d.Top,
                    d.Width, d.Height);
        total += gcb.DelayTime;
    }
    std::printf("total %ld hundredths\n", total);
    DGifCloseFile(gif, &error);
    return 0;
}
