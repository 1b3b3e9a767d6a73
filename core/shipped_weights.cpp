// Finding the shipped weights, and keeping them once read.
#include "shipped_weights.h"

#include "data/data_location.h"

#include <utility>

namespace skyhum::core
{
emulator::Weights shippedWeights()
{
    // Each call reads the file afresh and keeps nothing; sharing one copy is the work of
    // ShippedWeights::get().
    return emulator::Weights::fromFirstFound(
        data::shippedPathCandidates(data::executableFolder(), emulator::shippedWeightsPath));
}

emulator::TextbookWeights shippedTextbookWeights()
{
    return emulator::TextbookWeights::fromFirstFound(
        data::shippedPathCandidates(data::executableFolder(), emulator::shippedTextbookWeightsPath));
}

ShippedWeights::ShippedWeights(std::shared_ptr<const emulator::Weights> read,
                               std::shared_ptr<const emulator::TextbookWeights> textbookRead)
    : weights_(std::move(read)), textbook_(std::move(textbookRead))
{
}

std::shared_ptr<const emulator::Weights> ShippedWeights::get()
{
    // Held through the read as well as the check, so two threads asking at once cannot both find
    // the pointer null and read the file twice.
    const std::lock_guard<std::mutex> lock(mutex_);
    // If the read throws, the assignment never happens: weights_ stays null and the guard releases
    // the lock, which is what lets a later ask try again.
    if (!weights_)
        weights_ = std::make_shared<const emulator::Weights>(shippedWeights());
    return weights_;
}

std::shared_ptr<const emulator::TextbookWeights> ShippedWeights::textbook()
{
    // One mutex serves both boxes, so a textbook read in progress also holds up get().
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!textbook_)
        textbook_ = std::make_shared<const emulator::TextbookWeights>(shippedTextbookWeights());
    return textbook_;
}

std::shared_ptr<const emulator::Weights> ShippedWeights::readSoFar()
{
    // Waits for a read in progress, then returns its result; null means none has succeeded and
    // none was handed in.
    const std::lock_guard<std::mutex> lock(mutex_);
    return weights_;
}

std::shared_ptr<const emulator::TextbookWeights> ShippedWeights::textbookReadSoFar()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return textbook_;
}
} // namespace skyhum::core
