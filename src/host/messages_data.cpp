// Embeds data/messages.tsv in the read-only data of the binary, between the symbols
// vilo_messages_start and vilo_messages_end, which messages.cpp reads. The build passes the file's
// absolute path as VILO_MESSAGES_FILE, a string literal.
#ifndef VILO_MESSAGES_FILE
#error "VILO_MESSAGES_FILE must be defined as the path of data/messages.tsv"
#endif

// Stringifying the string literal keeps its quotes, which .incbin needs.
#define VILO_QUOTE_(x) #x
#define VILO_QUOTE(x) VILO_QUOTE_(x)

asm(".section .rodata\n"
    ".global vilo_messages_start\n"
    ".type vilo_messages_start, @object\n"
    "vilo_messages_start:\n"
    ".incbin " VILO_QUOTE(
        VILO_MESSAGES_FILE) "\n"
                            ".global vilo_messages_end\n"
                            ".type vilo_messages_end, @object\n"
                            "vilo_messages_end:\n"
                            ".size vilo_messages_start, vilo_messages_end - vilo_messages_start\n"
                            ".previous\n");
