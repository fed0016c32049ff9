// The four growth settings: strands per hair, wiggle factor, strand colour, and retraces waited
// per growth step.
#pragma once

#include <cstdint>

struct GrowthSettings {
    int16_t density;   // growth passes per grow command: strands per hair
    int16_t curl;      // each segment leaves the hair's angle by a multiple (-2 to 2) of 3 * curl
    int16_t hairColor; // palette index of the strands and of the planting guide line
    int16_t speed;     // vertical retraces waited after each growth step
};

extern GrowthSettings growthSettings;

// The settings as the program starts.
void resetGrowthSettings();
