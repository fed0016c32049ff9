// Loading a picture from its plane files into the picture page, and the page copy that shows it on
// the display page (and restores the display page from it).
#pragma once

// Loads the picture named (its extension, if any, is ignored): returns the plane mask of the plane
// files found (bit 0 B, 1 R, 2 G, 3 E), 0 when none could be opened (nothing changed then).
int loadPicture(const char* name);
// Reads the plane files of a base name into the access page; returns their plane mask.
int loadPlanes(const char* baseName);
// Clears the planes of the mask on the access page.
void wipePlanes(int planeMask);
// Copies the planes of the mask from the source page to the other page, in interlaced order.
void copyPage(int sourcePage, int planeMask);
