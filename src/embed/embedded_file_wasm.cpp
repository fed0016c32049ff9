// Embeds one file in the read-only data of a WebAssembly binary, between the symbols
// NAME_start and NAME_end that its reader declares: embedded_file_elf.cpp's job in the
// assembler's WebAssembly dialect, whose data symbols each have a section and a size. The build
// compiles this file once for each embedded file, passing its symbol name as VILO_EMBED_NAME, its
// absolute path as VILO_EMBED_FILE (a string literal) and its size in bytes as VILO_EMBED_SIZE.
#if !defined(VILO_EMBED_NAME) || !defined(VILO_EMBED_FILE) || !defined(VILO_EMBED_SIZE)
#error "VILO_EMBED_NAME, VILO_EMBED_FILE and VILO_EMBED_SIZE must name the file to embed"
#endif

#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)
#define VILO_START VILO_QUOTE(VILO_EMBED_NAME) "_start"
#define VILO_END VILO_QUOTE(VILO_EMBED_NAME) "_end"

// clang-format off
asm(".section .rodata." VILO_QUOTE(VILO_EMBED_NAME) ",\"\",@\n"
    ".globl " VILO_START "\n"
    ".globl " VILO_END "\n"
    ".p2align 4\n"
    VILO_START ":\n"
    ".incbin " VILO_QUOTE(VILO_EMBED_FILE) "\n"
    ".size " VILO_START ", " VILO_QUOTE(VILO_EMBED_SIZE) "\n"
    VILO_END ":\n"
    ".size " VILO_END ", 0\n");
// clang-format on
