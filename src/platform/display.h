// The display hardware besides the palette: the graphics display switch, the access page, and
// the vertical retrace flag.
#pragma once

// Port A2h <- 0Ch: the graphics display off.
void graphicsDisplayOff();
// Port A2h <- 0Dh: the graphics display on.
void graphicsDisplayOn();
// Port A6h: the page (0 or 1) that the plane segments and LIO drawing reach.
void setAccessPage(int page);
// Returns at the start of the next vertical retrace, not in the one in progress.
void waitVsync();
