// The LIO graphics BIOS in ROM at F990h: its entry table (F990h:0006h, four bytes per function
// A0h-AFh, then GCOPY at 0046h) and the functions GINIT, GSCREEN, GVIEW, GCOLOR1, GCLS and GLINE,
// reading their parameter blocks at DS:BX.
#pragma once

namespace pc98::lio {

// Writes the ROM's entry table and binds its routines.
void installRom();

} // namespace pc98::lio
