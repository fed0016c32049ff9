// Embeds one file in the read-only data of a WebAssembly binary. The file lies between the
// symbols NAME_start and NAME_end that its reader declares. This is embedded_file_elf.cpp's job
// in the assembler's WebAssembly dialect, whose data symbols each have a section and a size.
// The build compiles this file once for each embedded file. It passes:
// - VILO_EMBED_NAME: the symbol name;
// - VILO_EMBED_FILE: the absolute path (a string literal);
// - VILO_EMBED_SIZE: the size in bytes.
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
