// What the remote control drives: the program's controls, seen without the
// widgets that hold them, so that the server and its hand-over know nothing
// of the GUI toolkit and can be tested with a stand-in.
#pragma once

#include "show_state.h"

#include <cstddef>

namespace skyhum::osc
{
// The controls that take one value each.
enum class Control
{
    Master,
    Config,
    Position,
    PeakWidth,
};
constexpr std::size_t controlCount = 4;

// Called only on the delivery thread (the GUI thread in the program).
class ShowTarget
{
public:
    virtual ~ShowTarget() = default;
    // Each value goes through its control as a user's move would: limited
    // to its range (an infinity to the nearer end), snapped to its step, and
    // acted on before the call returns.
    virtual void setValue(Control control, double value) = 0;
    // The band's two ends, each limited to the band's range; low <= high.
    virtual void setBand(double low, double high) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual ShowState state() const = 0;
};
} // namespace skyhum::osc
