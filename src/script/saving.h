// Saving the scene as a hair script.
#pragma once

// The F8 dialog: "設定保存：" and the name editor on scriptName, offered again silently until
// the scene could be written under the name given, or ESC.
void saveScript();
// Writes the scene (pictureName, the working palette, the four settings and every planted hair)
// as a hair script in text mode; 0 when the file could not be created or a line or the close
// failed (the earlier file of that name is then left as it was), else 1.
int writeScript(const char* name);
