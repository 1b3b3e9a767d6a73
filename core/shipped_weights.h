// The emulator's weights as shipped, read at most once in a process: its
// front end makes one ShippedWeights and hands it to every part that
// computes a universe (the launch's set, the loader, the knobs' voice; a
// render's set, sweep and pictures), so that no part reads the file again
// and a process that computes no universe never reads it.
#pragma once

#include "emulator/textbook_weights.h"
#include "emulator/weights.h"

#include <memory>
#include <mutex>

namespace skyhum::core
{
// Reads the weights where they ship: beside the executable, else in
// ../share/skyhum/ from it. Throws emulator::WeightsError naming where it
// looked.
emulator::Weights shippedWeights();

// The textbook box's emulator weights, found the same way.
emulator::TextbookWeights shippedTextbookWeights();

// The shipped weights of both boxes, each read the first time it is asked
// for and shared from then on. The program's window and its loader both ask, so an ask
// that reads holds the others until it is done.
class ShippedWeights
{
public:
    // `read`, `textbookRead`: the weights when they were read already (the
    // launch's set needed them), or none.
    explicit ShippedWeights(std::shared_ptr<const emulator::Weights> read = nullptr,
                            std::shared_ptr<const emulator::TextbookWeights> textbookRead = nullptr);

    // The weights, read now if no ask has yet. Throws emulator::WeightsError
    // when they cannot be read; the next ask tries again.
    std::shared_ptr<const emulator::Weights> get();
    // The textbook box's, the same way: read at the first textbook universe
    // asked for, so that a process that plays only ΛCDM never reads them.
    std::shared_ptr<const emulator::TextbookWeights> textbook();

    // What has been read so far, without reading: for handing on to a
    // ShippedWeights of its own.
    std::shared_ptr<const emulator::Weights> readSoFar();
    std::shared_ptr<const emulator::TextbookWeights> textbookReadSoFar();

private:
    std::mutex mutex_;
    std::shared_ptr<const emulator::Weights> weights_;
    std::shared_ptr<const emulator::TextbookWeights> textbook_;
};
} // namespace skyhum::core
