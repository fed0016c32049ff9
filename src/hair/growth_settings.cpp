// The growth settings and their start values.
#include "hair/growth_settings.h"

#include "pc98/pc98.h"

namespace {

constexpr GrowthSettings startSettings = {1, 5, 0, 5};

} // namespace

PC98_STATE GrowthSettings growthSettings = startSettings;

void resetGrowthSettings() {
    growthSettings = startSettings;
}
