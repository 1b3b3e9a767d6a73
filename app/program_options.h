// What the program is started with: where the remote control listens, the
// output, where the controls start and what the remote control may load.
// The launch's command line fills it in place (launch_options.h), so no
// field is copied on its way from the command line to the program.
#pragma once

#include "start_settings.h"

#include "audio/buffer_frames.h"
#include "core/universe_point.h"
#include "emulator/textbook_weights.h"
#include "emulator/weights.h"
#include "osc/udp_port.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skyhum::app
{
struct ProgramOptions
{
    // Where the remote control listens: a UDP port, and an interface
    // address (empty: every interface).
    int oscPort = osc::defaultPort;
    std::string oscListen;
    // The output device's name; empty: the default output.
    std::string audioDevice;
    // Frames of each audio buffer.
    unsigned long bufferFrames = audio::framesPerBuffer;
    // Where the controls start, and whether the peak
    // table stays off standard output.
    StartSettings start;
    bool quiet = false;
    // Where the remote control may load data sets from, besides the shipped
    // sets' folder and the folder of the set the user chose (--data-root).
    std::vector<std::filesystem::path> dataRoots;
    // The point the set the user chose was computed from, when it is one
    // universe (--universe without axes): the program starts with its
    // knobs out, at that point.
    std::optional<core::UniversePoint> universePoint;
    // The emulator's weights when the launch read them already (for the
    // set it computed); none: read the first time a universe is computed.
    std::shared_ptr<const emulator::Weights> weights;
    std::shared_ptr<const emulator::TextbookWeights> textbookWeights;
    // Whether the program is of no use without its remote control (with
    // --headless it is the only control), so that a port that cannot be
    // bound ends the start rather than leave a silent show running.
    bool remoteControlRequired = false;
    // Whether a Play that finds no output tries again every two seconds
    // until it opens (with --headless nobody is there to press Play again,
    // and a sound server may come up after the program).
    bool playRetries = false;
};
} // namespace skyhum::app
