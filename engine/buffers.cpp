// The engine's process-wide state and the FFT resources behind it, and the
// worker pool that shares a synthesis pass out over the machine's cores.
#include "engine.h"
#include "engine_pool.h"

#include <sched.h>

#include <memory>
#include <thread>

int peak[15][20];
int minima[15][20];
int peakBW[15][20];

double sound_overlap[15][17988];
std::atomic<double> sound_out[17988];
double sound_for_fft[5996];

fftw_complex* fft[15];
fftw_complex* fft_sec[15][6];
double* sound_sec[15][6];
fftw_plan ifft_plan_sec[15][6];
double* fft_out;
fftw_plan fft_out_plan;

int freq_HP = 40;
int freq_LP = 3000;
double bwRatio = 1.0;

std::atomic<float> masterVolume{0.0f};
int pbp = 0;

SpectrumView* gl = nullptr;

namespace
{
std::unique_ptr<skyhum::WorkerPool> workers;

// The cores this process may run on: the machine's, or fewer when the
// process is pinned (taskset, a container's cpuset). Helpers beyond that
// would only take turns with the engine's own thread.
unsigned usableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    {
        const auto pinned = static_cast<unsigned>(CPU_COUNT(&allowed));
        if (pinned > 0 && (cores == 0 || pinned < cores))
            cores = pinned;
    }
    return cores;
}
} // namespace

skyhum::WorkerPool& engineWorkers()
{
    static skyhum::WorkerPool inline_(0);
    return workers ? *workers : inline_;
}

static_assert(std::atomic<double>::is_always_lock_free,
              "the audio callback must never wait for the loop");
static_assert(std::atomic<float>::is_always_lock_free,
              "the audio callback must never wait for the gain");

void fftwSetup()
{
    // One thread per core, counting the thread that runs the engine. Only
    // that thread makes, and later destroys, the FFT plans; the helpers
    // only execute them, each plan on its own buffers.
    const unsigned cores = usableCores();
    workers = std::make_unique<skyhum::WorkerPool>(cores > 1 ? cores - 1 : 0);

    fft_out = static_cast<double*>(fftw_malloc(sizeof(double) * 5996));
    fft_out_plan = fftw_plan_r2r_1d(5996, sound_for_fft, fft_out, FFTW_R2HC, FFTW_ESTIMATE);

    for (int m = 0; m < 15; m++)
    {
        fft[m] = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * 2999));
        for (int k = 0; k < 2999; k++)
        {
            fft[m][k][0] = 0.0;
            fft[m][k][1] = 0.0;
        }

        for (int j = 0; j < 6; j++)
        {
            fft_sec[m][j] = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * 2999));
            sound_sec[m][j] = static_cast<double*>(fftw_malloc(sizeof(double) * 5996));
            ifft_plan_sec[m][j] = fftw_plan_dft_c2r_1d(5996, fft_sec[m][j], sound_sec[m][j], FFTW_ESTIMATE);
        }
    }
}

void fftwTeardown()
{
    // The helpers are joined before the buffers they worked on go.
    workers.reset();

    for (int m = 0; m < 15; m++)
    {
        fftw_free(fft[m]);
        fft[m] = nullptr;
        for (int j = 0; j < 6; j++)
        {
            fftw_destroy_plan(ifft_plan_sec[m][j]);
            fftw_free(sound_sec[m][j]);
            fftw_free(fft_sec[m][j]);
            ifft_plan_sec[m][j] = nullptr;
            sound_sec[m][j] = nullptr;
            fft_sec[m][j] = nullptr;
        }
    }
    fftw_destroy_plan(fft_out_plan);
    fftw_free(fft_out);
    fft_out_plan = nullptr;
    fft_out = nullptr;
}
