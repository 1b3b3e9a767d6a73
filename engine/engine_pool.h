// The engine's worker pool, inside the engine only: made by fftwSetup(),
// joined by fftwTeardown() before any FFT buffer or plan is released.
#pragma once

#include "worker_pool.h"

// The pool of the running engine; outside fftwSetup()..fftwTeardown() a
// pool without helpers, which runs every job on the calling thread.
skyhum::WorkerPool& engineWorkers();
