/*
 * Turns a key press into a move by looking up, in the table of controls, the row that each key
 * group belongs to; ranges and steps come from that row. A group without a row moves nothing.
 */
#include "key_moves.h"

namespace skyhum::ui
{
namespace
{
const core::ControlRow* rowMovedBy(core::Keys keys)
{
    for (const auto& row : core::controlTable)
        if (row.keys == keys)
            return &row;
    return nullptr;
}
} // namespace

std::optional<KeyMove> keyMove(const juce::KeyPress& key)
{
    using core::Keys;
    const auto modifiers = key.getModifiers();
    // Keys with Ctrl or Alt are the window's own (Ctrl+O, Ctrl+Q).
    if (modifiers.isCommandDown() || modifiers.isAltDown())
        return std::nullopt;
    const int code = key.getKeyCode();
    const bool shift = modifiers.isShiftDown();

    const auto* digits = rowMovedBy(Keys::Digits);
    // With a range of 1 to 5, the 3 key gives the value 3 and the 7 key falls through to no move.
    if (digits != nullptr && !shift && code >= '0' + digits->minimum && code <= '0' + digits->maximum)
        return KeyMove{digits->control, false, static_cast<double>(code - '0')};

    const auto* leftRight = rowMovedBy(Keys::LeftRight);
    if (leftRight != nullptr && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        // A fine step of zero means the row has none, and Shift then takes the full step.
        const double step = shift && leftRight->fineKeyStep > 0.0 ? leftRight->fineKeyStep : leftRight->keyStep;
        return KeyMove{leftRight->control, true, code == juce::KeyPress::rightKey ? step : -step};
    }

    const auto* upDown = rowMovedBy(Keys::UpDown);
    if (upDown != nullptr && !shift && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
        return KeyMove{upDown->control, true, code == juce::KeyPress::upKey ? upDown->keyStep : -upDown->keyStep};
    return std::nullopt;
}
} // namespace skyhum::ui
