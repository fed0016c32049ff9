// Embeds one file in the read-only data of an ELF binary. The file lies between the symbols
// NAME_start and NAME_end that its reader declares. The files are the text screen's font, the
// legend's font and the message table. The build compiles this file once for each embedded file.
// It passes:
// - VILO_EMBED_NAME: the symbol name;
// - VILO_EMBED_FILE: the absolute path (a string literal).
// VILO_EMBED_SIZE, which the WebAssembly dialect needs, is not used here.
#if !defined(VILO_EMBED_NAME) || !defined(VILO_EMBED_FILE)
#error "VILO_EMBED_NAME and VILO_EMBED_FILE must name the file to embed"
#endif

#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)
#define VILO_START VILO_QUOTE(VILO_EMBED_NAME) "_start"
#define VILO_END VILO_QUOTE(VILO_EMBED_NAME) "_end"

// clang-format off
asm(".section .rodata\n"
    ".balign 16\n"
    ".global " VILO_START "\n"
    ".type " VILO_START ", @object\n"
    VILO_START ":\n"
    ".incbin " VILO_QUOTE(VILO_EMBED_FILE) "\n"
    ".global " VILO_END "\n"
    ".type " VILO_END ", @object\n"
    VILO_END ":\n"
    ".size " VILO_START ", " VILO_END " - " VILO_START "\n"
    ".previous\n");
// clang-format on
