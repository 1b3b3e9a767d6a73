// Skyhum sound engine: process-wide buffers, FFT plans and the free functions
// that read the spectra, find their peaks, synthesise the fifteen loops and
// blend the loop being played.
//
// Dimensions are literal throughout: 15 models (5 configurations x 3
// variants), 6 segments per model, 2999 bins, transforms and segments of
// 5996 samples, hop 2998, loops of 17988 samples, 20 slots per peak row.
// At 5996 samples per second bin k sounds at k Hz and a loop lasts 3 s.
//
// Everything here runs on one thread (the GUI thread in the program), except
// that the audio thread reads `sound_out` and `masterVolume`. Those two are
// atomics so that a blend may rewrite the loop while it plays.
#pragma once

#include <fftw3.h>

#include <atomic>
#include <filesystem>

// ---------------------------------------------------------------------------
// Peak tables, written once by findPeaks().
extern int peak[15][20];    // peak bins per model, ascending; 0 ends a row
extern int minima[15][20];  // slot 0 is 1, then the minima found, ascending
extern int peakBW[15][20];  // width in bins of each peak; 0 = never sounds

// The fifteen circular loops, normalised together to a peak of 1.
extern double sound_overlap[15][17988];
// The loop being played. Written on the GUI thread by soundInterp() while
// the audio callback reads it; relaxed atomics keep that hand-over race-free
// and cost nothing on the platforms we target.
extern std::atomic<double> sound_out[17988];
// Copy of sound_out[0..5995]: the input of the forward plan.
extern double sound_for_fft[5996];

// FFT buffers and plans, created by fftwSetup() and released by
// fftwTeardown(). Buffers come from fftw_malloc; plans stay bound to them.
extern fftw_complex* fft[15];          // model spectra, 2999 bins each
extern fftw_complex* fft_sec[15][6];   // inverse-transform inputs
extern double* sound_sec[15][6];       // inverse-transform outputs
extern fftw_plan ifft_plan_sec[15][6]; // c2r, 5996 points
extern double* fft_out;                // half-complex spectrum of sound_for_fft
extern fftw_plan fft_out_plan;         // r2hc, 5996 points

// Synthesis settings.
extern int freq_HP;     // lowest bin kept (inclusive), 40 at start
extern int freq_LP;     // highest bin kept (inclusive), 3000 at start
extern double bwRatio;  // factor on the peak widths, 1.0 at start

// Output gain, written on the GUI thread, read by the audio callback.
extern std::atomic<float> masterVolume;
// Play position in sound_out; only the audio callback writes it.
extern int pbp;

// ---------------------------------------------------------------------------
// Spectrum files. Entries 0..14 name the files of models 0..14 relative to
// the executable's folder; entry 15 is null and ends the table.
extern const char* const file_names[16];
// The absolute paths the readers assign from file_names.
extern std::filesystem::path files[15];
// When not empty, the readers look the fifteen files up directly in this
// folder (by their file names) instead of in CMB_Data beside the executable.
extern std::filesystem::path spectrumFolder;

// ---------------------------------------------------------------------------
// Whatever shows the spectrum of the loop being played. The program's
// OpenGL view implements it; tools and tests leave `gl` null and the blend
// then hands its spectrum to nobody.
class SpectrumView
{
public:
    // spectrum: fft_out, 5996 doubles in half-complex order.
    virtual void setPlaySpec(double* spectrum) = 0;

protected:
    ~SpectrumView() = default;
};

extern SpectrumView* gl;

// ---------------------------------------------------------------------------
void fftwSetup();           // allocate buffers, make the 91 plans
void fftwTeardown();        // destroy the plans, free the buffers
void readAllFilesCMBFAST(); // fixed-column reader (the shipped layout)
void readAllFiles();        // whitespace-separated reader
void findPeaks();           // peak tables + the peak table on stdout
void modFFT();              // one synthesis pass: 90 segments -> 15 loops
void windowSounds();        // triangular window on every segment
void writeTotalSounds();    // overlap-add the segments into the loops
void normTotalSounds();     // scale all loops so the loudest sample is 1
double dRand();             // engineRand() / 2147483647.0
void soundInterp(int index, float x); // blend configuration index at x

// The engine's generator of random numbers, 0..2147483647: the sequence an
// unseeded glibc rand() gives, but private to the engine, so that nothing
// else in the process can move it. restartEngineRand() starts the sequence
// over, as a fresh process has it (for tests and tools that replay the
// program's draws).
int engineRand();
void restartEngineRand();

// The random phase both the reader and the synthesis draw.
inline double randomPhase()
{
    return dRand() * 6.2831853 - 3.14159265;
}
