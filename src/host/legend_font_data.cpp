// Embeds assets/legend_font.bin (written by tools/make_legend_font.py) in the read-only data of
// the binary, between the symbols vilo_legend_font_start and vilo_legend_font_end, which
// legend_font.cpp reads. The build passes the file's absolute path as VILO_LEGEND_FONT_FILE.
#ifndef VILO_LEGEND_FONT_FILE
#error "VILO_LEGEND_FONT_FILE must be defined as the path of assets/legend_font.bin"
#endif

// Stringifying the string literal keeps its quotes, which .incbin needs.
#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)

asm(".section .rodata\n"
    ".balign 16\n"
    ".global vilo_legend_font_start\n"
    ".type vilo_legend_font_start, @object\n"
    "vilo_legend_font_start:\n"
    ".incbin " VILO_QUOTE(VILO_LEGEND_FONT_FILE) "\n"
                                                 ".global vilo_legend_font_end\n"
                                                 ".type vilo_legend_font_end, @object\n"
                                                 "vilo_legend_font_end:\n"
                                                 ".size vilo_legend_font_start, "
                                                 "vilo_legend_font_end - vilo_legend_font_start\n"
                                                 ".previous\n");
