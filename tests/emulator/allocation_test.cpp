// Emulator::spectrum and TextbookEmulator::spectrum allocate nothing: an
// application may call them from a thread that must not wait on the
// allocator. This file replaces the global operator new of the test program
// with one that counts, and forwards to malloc as the default does.
#include "core/shipped_weights.h"

#include "emulator/emulator.h"
#include "emulator/textbook_emulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace skyhum::emulator::testing
{
namespace
{
TEST(EmulatorAllocation, ASpectrumAllocatesNothing)
{
    Emulator emulator(core::shippedWeights());
    const Parameters planck;
    Parameters corner;
    corner.omegaB = box[0].upper;
    corner.h = box[2].lower;
    corner.nUr = box[6].upper;
    emulator.spectrum(planck);
    const long before = allocations.load();
    for (const auto& parameters : {planck, corner, planck})
        ASSERT_GT(emulator.spectrum(parameters).front(), 0.0);
    EXPECT_EQ(allocations.load(), before);
    // The counter counts: the free function, which makes its own buffers,
    // allocates.
    EXPECT_EQ(emulate(emulator.weights(), planck).size(), multipoleCount);
    EXPECT_GT(allocations.load(), before);
}

TEST(EmulatorAllocation, ATextbookSpectrumAllocatesNothing)
{
    TextbookEmulator emulator(core::shippedTextbookWeights());
    const TextbookParameters ours;
    const TextbookParameters openCorner{0.7, textbookBox[1].upper, textbookBox[2].upper};
    const TextbookParameters closedCorner{textbookBox[0].lower, textbookBox[1].lower, textbookBox[2].lower};
    emulator.spectrum(ours);
    const long before = allocations.load();
    for (const auto& parameters : {openCorner, closedCorner, ours})
        ASSERT_GT(emulator.spectrum(parameters).front(), 0.0);
    EXPECT_EQ(allocations.load(), before);
}
} // namespace
} // namespace skyhum::emulator::testing
