// The DOS C runtime as the program sees it:
//   formatted output to the console (standard output, text mode);
//   console input without echo, and the keyboard status;
//   buffered file streams, in text and untranslated mode;
//   the near heap, and exit.
// Everything here is built on the DOS services of INT 21h. So a trace shows each call the
// runtime makes.
//
// The runtime is a general one on purpose, not cut to the calls the program makes. The program
// opens streams only with "r", "rb" and "w". It never calls fgetc, fputs or fwrite. But the tests
// of the machine's DOS and of the runtime itself use every mode ("a", "+", "t") and every call
// here. So each behaves as a DOS C runtime's does.
#pragma once

#include <cstdint>

namespace pc98 {

// Formatted output to standard output, in text mode: every line feed reaches the console as
// CR LF. Returns the number of bytes written (after translation).
int conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes `length` bytes to standard output (text mode); the tests and benchmarks write the
// console with it.
void conWrite(const char* bytes, int length);

// One byte from the console without echo, waiting for one (INT 21h AH=07h).
int conGetch();
// Nonzero when a key is waiting; does not consume it (INT 21h AH=0Bh).
int conKbhit();

// A file stream of the runtime.
struct DosStream;

// Opens a file by its DOS name. mode is "r", "w" or "a", optionally with "+" (reading and
// writing), and an optional "b" (untranslated) or "t" (text, the default). "w" creates or
// truncates. The file that "w" replaces keeps its contents until the close commits the new ones.
// "a" writes at the end, creating a missing file. nullptr when the file cannot be opened.
DosStream* streamOpen(const char* dosName, const char* mode);
// fclose: 0, or -1 (EOF) when a write failed or DOS's close failed; a file the stream created or
// replaced then keeps its earlier contents.
int streamClose(DosStream* stream);
// fgets: at most size - 1 bytes, up to and including a line feed; nullptr at the end of file.
char* streamGets(char* buffer, int size, DosStream* stream);
// fgetc: a byte 0..255, or -1 at the end of the file.
int streamGetc(DosStream* stream);
// Writes go through the stream's buffer. Once a write to DOS has failed (a full disk), these
// report failure for every later call: fprintf and fputs -1, fwrite fewer items than asked.
int streamPrintf(DosStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int streamPuts(const char* text, DosStream* stream);
int streamRead(void* buffer, int size, int count, DosStream* stream);
int streamWrite(const void* buffer, int size, int count, DosStream* stream);

// Raw DOS handles, untranslated (INT 21h AH=3Dh, 3Fh, 3Eh). Open returns -1 on failure.
int handleOpen(const char* dosName, int accessMode);
// Reads up to count bytes into segment:offset of the address space; returns the count read or
// -1 on error.
int handleRead(int handle, uint16_t segment, uint16_t offset, uint16_t count);
int handleClose(int handle);

// The near heap of the data segment: an offset in dataSegment(), or 0 when there is no room.
// Blocks are paragraph aligned and stay until the machine is switched on again.
uint16_t nearAlloc(uint16_t size);

// The clock and the runtime's pseudo-random generator (0 to 32767). The machine can be set to
// seed the generator with a fixed value whatever srand is given (the host's --seed).
long crtTime();
void crtSrand(unsigned seed);
int crtRand();

// Ends the process with the given status (INT 21h AH=4Ch). Open streams are flushed and closed.
[[noreturn]] void exitProcess(int status);

} // namespace pc98
