// Embeds one file in the read-only data of a Windows (PE/COFF) binary. The file lies between the
// symbols NAME_start and NAME_end that its reader declares, as in the ELF dialect. COFF has no
// symbol types or sizes, and its read-only section is .rdata. The build compiles this file once
// for each embedded file. It passes:
// - VILO_EMBED_NAME: the symbol name;
// - VILO_EMBED_FILE: the absolute path (a string literal).
// VILO_EMBED_SIZE is not used here.
#if !defined(VILO_EMBED_NAME) || !defined(VILO_EMBED_FILE)
#error "VILO_EMBED_NAME and VILO_EMBED_FILE must name the file to embed"
#endif

#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)
#define VILO_START VILO_QUOTE(VILO_EMBED_NAME) "_start"
#define VILO_END VILO_QUOTE(VILO_EMBED_NAME) "_end"

// clang-format off
asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    ".global " VILO_START "\n"
    VILO_START ":\n"
    ".incbin " VILO_QUOTE(VILO_EMBED_FILE) "\n"
    ".global " VILO_END "\n"
    VILO_END ":\n"
    ".text\n");
// clang-format on
