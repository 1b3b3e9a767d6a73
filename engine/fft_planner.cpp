/*
 * Wraps the making and destroying of FFTW plans so that each call holds one shared mutex; a plan
 * stays bound to the arrays given here.
 */
#include "fft_planner.h"

#include "dimensions.h"

#include <mutex>

namespace skyhum::engine
{
namespace
{
std::mutex& plannerLock()
{
    // Made on first use, which C++ guarantees happens once even when threads race.
    static std::mutex lock;
    return lock;
}
} // namespace

fftw_plan makeInversePlan(fftw_complex* in, double* out)
{
    const std::lock_guard<std::mutex> hold(plannerLock());
    return fftw_plan_dft_c2r_1d(transformLength, in, out, FFTW_ESTIMATE);
}

fftw_plan makeHalfComplexPlan(double* in, double* out)
{
    const std::lock_guard<std::mutex> hold(plannerLock());
    return fftw_plan_r2r_1d(transformLength, in, out, FFTW_R2HC, FFTW_ESTIMATE);
}

void destroyPlan(fftw_plan plan)
{
    if (plan == nullptr)
        return;
    const std::lock_guard<std::mutex> hold(plannerLock());
    fftw_destroy_plan(plan);
}
} // namespace skyhum::engine
