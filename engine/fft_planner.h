// FFTW's planner keeps process-wide tables and is not thread-safe, while
// engines may be made and destroyed on any thread (a data set loaded in the
// background, a test running two engines). Every plan is made and destroyed
// under this one lock: the only process-wide state the engine has.
// fftw_execute on distinct plans needs no lock.
#pragma once

#include <fftw3.h>

namespace skyhum::engine
{
fftw_plan makeInversePlan(fftw_complex* in, double* out);   // c2r, 5996 points, FFTW_ESTIMATE
fftw_plan makeHalfComplexPlan(double* in, double* out);     // r2hc, 5996 points, FFTW_ESTIMATE
void destroyPlan(fftw_plan plan);
} // namespace skyhum::engine
