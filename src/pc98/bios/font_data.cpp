// Embeds assets/font16.bin (written by tools/make_font.py) in the read-only data of the
// binary, between the symbols vilo_font16_start and vilo_font16_end, which font.cpp reads.
// The build passes the file's absolute path as VILO_FONT_FILE, a string literal.
#ifndef VILO_FONT_FILE
#error "VILO_FONT_FILE must be defined as the path of assets/font16.bin"
#endif

// Stringifying the string literal keeps its quotes, which .incbin needs.
#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)

asm(".section .rodata\n"
    ".balign 16\n"
    ".global vilo_font16_start\n"
    ".type vilo_font16_start, @object\n"
    "vilo_font16_start:\n"
    ".incbin " VILO_QUOTE(
        VILO_FONT_FILE) "\n"
                        ".global vilo_font16_end\n"
                        ".type vilo_font16_end, @object\n"
                        "vilo_font16_end:\n"
                        ".size vilo_font16_start, vilo_font16_end - vilo_font16_start\n"
                        ".previous\n");
