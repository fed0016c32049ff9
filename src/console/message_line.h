// The message line: text row 25 and the graphics band y 384 to 399 under it.
#pragma once

// Clears the whole text screen, puts the cursor at row 25, column 1, and fills the band
// y 384 to 399 with colour 0.
void clearMessageLine();
