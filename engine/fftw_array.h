// Arrays for FFTW's plans, inside the engine only. They come from
// fftw_malloc, with the alignment the plans are made for: a plan made on one
// and run on another of the same kind takes the same path, so two owners of
// plans for the same transform get the same bits.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <new>

namespace skyhum::engine
{
// An fftw_malloc'd array, freed with fftw_free.
template <typename T>
struct FftwFree
{
    void operator()(T* p) const { fftw_free(p); }
};
template <typename T>
using FftwArray = std::unique_ptr<T[], FftwFree<T>>;

template <typename T>
FftwArray<T> fftwArray(int count)
{
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * static_cast<std::size_t>(count)));
    if (p == nullptr)
        throw std::bad_alloc();
    return FftwArray<T>(p);
}
} // namespace skyhum::engine
