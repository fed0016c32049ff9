// What the page gives the WebAssembly module: the functions it imports into the module
// "vilo_page" (web/site/machine.js makes them).
//
// | import | what it does |
// |---|---|
// | `attached() -> i32` | 1 on the page; 0 under a runner that has no page (node's WASI) |
// | `now() -> f64` | milliseconds, monotonic |
// | `wait(deadline: f64)` | sleeps until now() reaches the deadline or input comes |
// | `input(buf, cap) -> i32` | copies up to cap bytes of input into buf |
// | `present(pixels)` | a new frame: 640 x 400 pixels of 0x00RRGGBB, row by row |
// | `shot(pixels)` | the screenshot asked for, as --screenshot saves it |
// | `bell()` | a BEL reached the console |
// | `state(s)` | 1: the program runs; 2: it waits for input and nothing is pending |
// | `resumable(buffer, size)` | where an asyncified wait may keep the stack it unwinds |
// | `pointer(hidden)` | 1 while the program's pointer stands for the page's |
// | `legend(text, size, tip, name)` | the legend for row 25 changed |
// | `clip(bytes, size)` | a GIF recorded of the screen is finished: its bytes |
//
// More on each:
// - `wait` is also called with a deadline passed: a host behind the machine's clock catching up,
//   and after each frame. The single-thread page then yields to the browser if it has not for a
//   frame.
// - `input` gives whole lines of the input tape's language (`key F1`, `text あ`, `move X Y`,
//   `press left`, `release right`, `key CTRL+C`, `close`), each ending in '\n'.
// - `shot NAME.png` in the input asks for a screenshot; the name is not used. It is answered at
//   once, or after input not yet answered, when the program next waits for input with nothing
//   pending, as a tape's shot is.
// - `shot` shows blinking text and the cursor lit, 640 x 400 of 0x00RRGGBB.
// - `pointer(0)`: the page's own pointer shows.
// - `legend`: its lines in UTF-8 (size bytes, each ending in '\n') as the window's legend reads;
//   the first of the tip's lines (-1: none); 1 while the line editor takes a name.
// - `clip`: the input lines `record start` and `record stop` record a clip of the screen as
//   shown, from the retrace that takes the first to the one that takes the second, or to the
//   run's end. The --record GIF is given too, once the run has ended.
#pragma once

#include <cstdint>

#define VILO_PAGE_IMPORT(name) __attribute__((import_module("vilo_page"), import_name(#name)))

extern "C" {
VILO_PAGE_IMPORT(attached) int vilo_page_attached();
VILO_PAGE_IMPORT(now) double vilo_page_now();
VILO_PAGE_IMPORT(wait) void vilo_page_wait(double deadlineMs);
VILO_PAGE_IMPORT(input) int vilo_page_input(char* buffer, int capacity);
VILO_PAGE_IMPORT(present) void vilo_page_present(const uint32_t* pixels);
VILO_PAGE_IMPORT(shot) void vilo_page_shot(const uint32_t* pixels);
VILO_PAGE_IMPORT(bell) void vilo_page_bell();
VILO_PAGE_IMPORT(state) void vilo_page_state(int state);
VILO_PAGE_IMPORT(pointer) void vilo_page_pointer(int hidden);
VILO_PAGE_IMPORT(resumable) void vilo_page_resumable(unsigned char* buffer, int size);
VILO_PAGE_IMPORT(legend) void vilo_page_legend(const char* text, int size, int tipLine, int name);
VILO_PAGE_IMPORT(clip) void vilo_page_clip(const unsigned char* bytes, int size);
}
