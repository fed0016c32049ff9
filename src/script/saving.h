// Saving the scene as a hair script.
#pragma once

// The F8 dialog: "設定保存：" and the name editor on scriptName. It is offered again silently
// until the scene could be written under the name given, or ESC.
void saveScript();
// Writes the scene as a hair script in text mode. The scene is pictureName, the working palette,
// the four settings and every planted hair. Returns 1, or 0 in these cases:
// - the file could not be created;
// - a line or the close failed.
// On 0 the earlier file of that name is left as it was.
int writeScript(const char* name);
