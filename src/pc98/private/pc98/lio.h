// The LIO graphics BIOS in ROM at F990h. Its entry table lies at F990h:0006h: four bytes per
// function A0h-AFh, then GCOPY at 0046h. Its functions are GINIT, GSCREEN, GVIEW, GCOLOR1, GCLS
// and GLINE. Each reads its parameter block at DS:BX.
#pragma once

namespace pc98::lio {

// Writes the ROM's entry table and binds its routines.
void installRom();

} // namespace pc98::lio
