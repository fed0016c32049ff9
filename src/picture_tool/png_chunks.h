// Checking a PNG file's chunk lengths against the file's size, before a decoder sees it.
// A chunk may claim more bytes than the file holds (up to 2 GiB). That sends a decoder allocating
// or skipping that much.
#pragma once

#include <string>

namespace tool {

// False with a message when the file starts as a PNG and one of its chunks, before IEND, claims
// more bytes than follow it. Any other file, and a PNG whose chunks fit, passes.
bool pngChunksFit(const std::string& path, std::string& error);

} // namespace tool
