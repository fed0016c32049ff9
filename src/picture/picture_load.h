// Loading a picture from its plane files into the picture page.
// Also the page copy that shows it on the display page (and restores the display page from it).
#pragma once

// The plane mask of all four planes, and the page that keeps the clean picture.
constexpr int allPlanes = 15;
constexpr int picturePage = 1;

// The longest base name with the longest extension (".ALG") and its NUL.
constexpr int pictureNameSize = 80;

// The base name of a picture name by the DOS path rules. It keeps at most:
// - the drive: 2 bytes;
// - the directory: 65, with its final separator;
// - the file name: 8, without the extension (from the last dot).
// Leading blanks are skipped, and at most 80 bytes are considered. A backslash that is the trail
// byte of a Shift-JIS character does not split. baseName has room for pictureNameSize bytes.
void pictureBaseName(const char* name, char* baseName);

// Loads the picture named; its extension, if any, is ignored.
// Returns the plane mask of the plane files found (bit 0 B, 1 R, 2 G, 3 E).
// Returns 0 when none could be opened; nothing changed then.
int loadPicture(const char* name);
// Reads the plane files of a base name into the access page. Returns their plane mask.
int loadPlanes(const char* baseName);
// Clears the planes of the mask on the access page.
void wipePlanes(int planeMask);
// Copies the planes of the mask from the source page to the other page, in interlaced order.
void copyPage(int sourcePage, int planeMask);
