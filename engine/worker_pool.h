// A small fixed pool of threads that runs the independent pieces of a job
// (the segments of a synthesis pass, the loops of its assembly) together
// with the thread that asks for it. Made once, joined when it ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace skyhum
{
class WorkerPool
{
public:
    // `helpers` threads besides the calling thread; 0 runs every job inline.
    explicit WorkerPool(unsigned helpers);
    ~WorkerPool(); // stops and joins the helpers
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls piece(i) once for every i in [0, count), spread over the
    // helpers and the calling thread, and returns when all calls have
    // returned; everything they wrote is then visible to the caller. One
    // caller at a time. `piece` must not throw.
    template <typename Piece>
    void run(std::size_t count, const Piece& piece)
    {
        runPieces(count, &callPiece<Piece>, &piece);
    }

    unsigned helpers() const { return static_cast<unsigned>(threads_.size()); }

private:
    using Trampoline = void (*)(const void* piece, std::size_t index);

    template <typename Piece>
    static void callPiece(const void* piece, std::size_t index)
    {
        (*static_cast<const Piece*>(piece))(index);
    }

    void runPieces(std::size_t count, Trampoline call, const void* piece);
    void helperLoop();
    // Takes and runs pieces of job `generation` until none is left.
    void work(std::uint32_t generation, std::size_t count, Trampoline call, const void* piece);

    std::mutex mutex_;
    std::condition_variable wake_;     // helpers: a new job or the end
    std::condition_variable finished_; // caller: the last piece is done
    std::uint32_t generation_ = 0;     // guarded by mutex_
    bool stopping_ = false;            // guarded by mutex_
    std::size_t count_ = 0;            // guarded by mutex_
    Trampoline call_ = nullptr;        // guarded by mutex_
    const void* piece_ = nullptr;      // guarded by mutex_

    // The job's generation (high 32 bits) and its next untaken piece (low
    // 32 bits) in one word, so that a helper that arrives late for a job
    // can never take a piece of the next one.
    std::atomic<std::uint64_t> cursor_{0};
    std::atomic<std::size_t> remaining_{0}; // pieces not yet finished

    std::vector<std::thread> threads_;
};
} // namespace skyhum
