// What the remote control asks of the program besides its controls: another
// data set. Kept apart from ShowTarget, which the panel's widgets carry out,
// because loading a set is the program's business, not a widget's.
#pragma once

#include "peer.h"

#include <string>

namespace skyhum::osc
{
// The addresses a set and a universe are asked for on; a refusal's
// /skyhum/error starts with the one asked on.
constexpr const char* dataAddress = "/skyhum/data";
constexpr const char* universeAddress = "/skyhum/universe";

// Called only on the delivery thread (the GUI thread in the program).
class DataSetTarget
{
public:
    virtual ~DataSetTarget() = default;
    // `argument`: a folder on this machine or a shipped set's name, as the
    // sender gave it; `sender`: where an error reply goes.
    virtual void dataSetRequested(const std::string& argument, const Peer& sender) = 0;
    // `text`: a universe description (NAME=VALUE fields, axes), as sent.
    virtual void universeRequested(const std::string& text, const Peer& sender) = 0;
};
} // namespace skyhum::osc
