// The fifteen models of a universe set, five configurations along x times
// three variants along y, as parameter points and as labels: what a
// computed set holds, in the order its models are stored.
#pragma once

#include "universe_description.h"

#include "engine/dimensions.h"

#include <array>
#include <cstddef>
#include <string>

namespace skyhum::core
{
// The engine's grid: configurations numbered 1..5 along x, variants 0..2
// along y, stored as the engine stores its models.
constexpr int setConfigurations = engine::configurationCount;
constexpr int setVariants = engine::variantCount;
constexpr std::size_t setModels = engine::modelCount;

constexpr std::size_t setModelIndex(int configuration, int variant)
{
    return static_cast<std::size_t>(engine::modelIndex(configuration, variant));
}

// Without y the three variants of a configuration are the same point;
// without x every model is the description's point.
std::array<UniversePoint, setModels> setPoints(const UniverseDescription& description);

// What a configuration and a variant are, in physical symbols: x's value
// for configuration 1..5 ("ω_b = 0.0150", "Ω_Λ = 0.225"), y's for variant
// 0..2 ("h = 0.600", "Ω_b/Ω_m = 0.160"); empty without that axis. Throws std::out_of_range for a
// configuration or variant that does not exist.
std::string configurationLabel(const UniverseDescription& description, int configuration);
std::string variantLabel(const UniverseDescription& description, int variant);
} // namespace skyhum::core
