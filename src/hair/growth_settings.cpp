// The growth settings and their start values.
#include "hair/growth_settings.h"

namespace {

constexpr GrowthSettings startSettings = {1, 5, 0, 5};

} // namespace

GrowthSettings growthSettings = startSettings;

void resetGrowthSettings() {
    growthSettings = startSettings;
}
