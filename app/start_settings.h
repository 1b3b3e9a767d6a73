// Where a launch puts the controls, for a show that must come back exactly
// where it wants after a restart. Each value is set through its slider as
// Program is made, as a user's moves would be; a value not given leaves
// its control at the usual start.
#pragma once

#include <optional>
#include <utility>

namespace skyhum::app
{
struct StartSettings
{
    std::optional<int> configuration;             // 1..5
    std::optional<double> position;               // 0..2
    std::optional<double> master;                 // 0..1
    std::optional<std::pair<int, int>> band;      // 40 <= low <= high <= 2999
    std::optional<double> peakWidth;              // 0.01..1
    std::optional<int> crossfade;                 // milliseconds, 0..1000
    bool play = false;                            // press Play once they are set
};
} // namespace skyhum::app
