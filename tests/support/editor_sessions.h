// Pieces of editor sessions as tape lines, for the tests of undo: hairs, a hair dropped, the
// colour the sessions begin with, the sample picture copied beside them, and the options of a
// headless editor session with a fixed seed and the instant machine.
#pragma once

#include "host/run/options.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

// A headless editor session: the instant machine, seed 4321, no script.
inline host::Options editorSessionOptions() {
    host::Options options;
    options.headless = true;
    options.machine.pace = pc98::Pace::Off;
    options.machine.fixedSeed = true;
    options.machine.seed = 4321;
    options.programArgs.push_back("vilo");
    return options;
}

// A hair from its root to its tip. A tip given with the right button drops the hair.
inline std::string hair(int x, int y, int tipX, int tipY, const char* tipButton = "left") {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "; press left\nrelease left\n" +
           "move " + std::to_string(tipX) + " " + std::to_string(tipY) + "\npress " + tipButton +
           "\nrelease " + tipButton + "\n";
}

inline const std::string hairA = hair(200, 200, 300, 120);
inline const std::string hairB = hair(400, 300, 420, 200);
inline const std::string hairC = hair(100, 350, 60, 250);
inline const std::string droppedHair = hair(500, 100, 520, 60, "right");
// Yellow hairs, to show on the black page.
inline const std::string yellowHairs = "key F5\nkey LEFT\nkey LEFT\nkey RETURN\n";
// F7 loads the sample picture HEAD.
inline const std::string pictureLoaded = "key F7\ntext HEAD\nkey RETURN\n";
inline const std::string grown = "key F1\nkey RETURN\n";

// The sample picture HEAD, copied into the current folder.
inline void copySamplePicture() {
    for (const char* plane : {".B1", ".R1", ".G1", ".E1", ".ALG"})
        std::filesystem::copy_file(std::string(VILO_SOURCE_DIR) + "/assets/samples/HEAD" + plane,
                                   std::string("HEAD") + plane);
}

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace test
