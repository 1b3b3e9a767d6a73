// The engine's worker pool: helpers sleep on a condition variable between
// jobs and take pieces of a job from one shared atomic cursor.
#include "worker_pool.h"

namespace skyhum
{
WorkerPool::WorkerPool(unsigned helpers)
{
    threads_.reserve(helpers);
    for (unsigned i = 0; i < helpers; i++)
        threads_.emplace_back([this] { helperLoop(); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void WorkerPool::runPieces(std::size_t count, Trampoline call, const void* piece)
{
    if (count == 0)
        return;
    if (threads_.empty())
    {
        for (std::size_t i = 0; i < count; i++)
            call(piece, i);
        return;
    }

    std::uint32_t generation;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        count_ = count;
        call_ = call;
        piece_ = piece;
        remaining_.store(count, std::memory_order_relaxed);
        cursor_.store(static_cast<std::uint64_t>(generation) << 32, std::memory_order_release);
    }
    wake_.notify_all();

    work(generation, count, call, piece);

    // A helper may still be finishing the last pieces.
    if (remaining_.load(std::memory_order_acquire) != 0)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return remaining_.load(std::memory_order_acquire) == 0; });
    }
}

void WorkerPool::work(std::uint32_t generation, std::size_t count, Trampoline call, const void* piece)
{
    const std::uint64_t tag = static_cast<std::uint64_t>(generation) << 32;
    std::uint64_t cursor = cursor_.load(std::memory_order_acquire);
    for (;;)
    {
        if ((cursor & ~0xffffffffULL) != tag || (cursor & 0xffffffffULL) >= count)
            return;
        if (!cursor_.compare_exchange_weak(cursor, cursor + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        call(piece, static_cast<std::size_t>(cursor & 0xffffffffULL));
        if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // The caller checks `remaining_` under the mutex before it
            // sleeps, so taking the mutex here means it cannot miss this.
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_.notify_one();
        }
        cursor = cursor_.load(std::memory_order_acquire);
    }
}

void WorkerPool::helperLoop()
{
    std::uint32_t seen = 0;
    for (;;)
    {
        std::size_t count;
        Trampoline call;
        const void* piece;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            count = count_;
            call = call_;
            piece = piece_;
        }
        work(seen, count, call, piece);
    }
}
} // namespace skyhum
