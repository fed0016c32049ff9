// Where F12 screenshots go: the user's pictures folder (XDG user directories), and a free file
// name in it from the local time.
#pragma once

#include <ctime>
#include <string>

namespace host {

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file, with $HOME expanded.
// Empty when the file does not set it.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);

// The pictures folder, the first of these:
// 1. $XDG_PICTURES_DIR;
// 2. XDG_PICTURES_DIR of user-dirs.dirs in the configuration folder;
// 3. ~/Pictures.
// Created when missing. False with a message when it cannot be.
bool picturesDir(std::string& dir, std::string& error);

// dir/vilo-YYYYMMDD-HHMMSS.png, or with -2, -3... added before .png when that file exists. A clip
// takes ".gif" for the extension.
std::string screenshotPath(const std::string& dir, const std::tm& localTime,
                           const std::string& extension = ".png");

} // namespace host
