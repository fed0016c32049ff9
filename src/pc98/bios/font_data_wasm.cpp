// Embeds assets/font16.bin in the read-only data of a WebAssembly binary, between the symbols
// vilo_font16_start and vilo_font16_end that font.cpp reads: font_data.cpp's job in the
// assembler's WebAssembly dialect, whose data symbols each have a section and a size. The build
// passes the file's absolute path as VILO_FONT_FILE and its size in bytes as VILO_FONT_SIZE.
#if !defined(VILO_FONT_FILE) || !defined(VILO_FONT_SIZE)
#error "VILO_FONT_FILE and VILO_FONT_SIZE must be the path and size of assets/font16.bin"
#endif

#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)

asm(".section .rodata.vilo_font16,\"\",@\n"
    ".globl vilo_font16_start\n"
    ".globl vilo_font16_end\n"
    ".p2align 4\n"
    "vilo_font16_start:\n"
    ".incbin " VILO_QUOTE(VILO_FONT_FILE) "\n"
                                          ".size vilo_font16_start, " VILO_QUOTE(
                                              VILO_FONT_SIZE) "\n"
                                                              "vilo_font16_end:\n"
                                                              ".size vilo_font16_end, 0\n");
