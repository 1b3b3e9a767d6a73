#include "render_harness.h"

#include "engine/engine.h"

#include <gtest/gtest.h>
#include <fftw3.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace render_test
{
TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhum-render-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace
{
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

RunResult runRender(const std::vector<std::string>& arguments)
{
    const TempFolder capture;
    const std::string outFile = (capture / "stdout").string();
    const std::string errFile = (capture / "stderr").string();

    std::vector<std::string> words{SKYHUM_RENDER_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    RunResult result;
    if (spawned != 0)
    {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return result;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = fileText(outFile);
    result.err = fileText(errFile);
    return result;
}

std::filesystem::path defaultSpectrumFolder()
{
    return std::filesystem::path(SKYHUM_RENDER_EXE).parent_path() / "CMB_Data";
}

WavContents readWav(const std::filesystem::path& file)
{
    WavContents wav;
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sound(sf_open(file.c_str(), SFM_READ, &info), sf_close);
    if (!sound)
    {
        ADD_FAILURE() << "cannot read " << file << ": " << sf_strerror(nullptr);
        return wav;
    }
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    if (info.channels != 2)
    {
        ADD_FAILURE() << file << " has " << info.channels << " channels, not 2";
        return wav;
    }

    std::vector<float> frames(2 * static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_float(sound.get(), frames.data(), info.frames), info.frames);
    for (size_t t = 0; t < frames.size(); t += 2)
    {
        wav.left.push_back(frames[t]);
        wav.right.push_back(frames[t + 1]);
    }

    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
    {
        std::vector<short> pcm(frames.size());
        sf_seek(sound.get(), 0, SEEK_SET);
        EXPECT_EQ(sf_readf_short(sound.get(), pcm.data(), info.frames), info.frames);
        for (size_t t = 0; t < pcm.size(); t += 2)
            wav.leftPcm.push_back(pcm[t]);
    }
    return wav;
}

std::vector<float> programLoop(const EngineSettings& settings, const std::filesystem::path& spectra)
{
    // Starting the engine's generator over gives this process the draws a
    // fresh program makes.
    restartEngineRand();
    // Tables as at program load: the analysis only writes the slots it fills.
    std::memset(peak, 0, sizeof peak);
    std::memset(minima, 0, sizeof minima);
    std::memset(peakBW, 0, sizeof peakBW);
    spectrumFolder = spectra;

    // The program's start-up ...
    fftwSetup();
    readAllFilesCMBFAST();
    findPeaks();
    soundInterp(1, 0.0f);
    freq_HP = 40;
    freq_LP = 3000;
    bwRatio = 1.0;
    modFFT();
    // ... and the slider notification that follows it.
    freq_HP = settings.bandLow;
    freq_LP = settings.bandHigh;
    bwRatio = settings.peakWidth;
    modFFT();
    soundInterp(settings.configuration, settings.position);

    std::vector<float> loop(17988);
    for (size_t t = 0; t < loop.size(); t++)
        loop[t] = static_cast<float>(static_cast<double>(settings.gain) * sound_out[t].load());
    fftwTeardown();
    spectrumFolder.clear();
    return loop;
}

std::vector<std::complex<double>> spectrumOf(const std::vector<float>& signal)
{
    const int n = static_cast<int>(signal.size());
    const std::unique_ptr<double, void (*)(void*)> in(static_cast<double*>(fftw_malloc(sizeof(double) * n)), fftw_free);
    const std::unique_ptr<fftw_complex, void (*)(void*)> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1))), fftw_free);
    const std::unique_ptr<fftw_plan_s, void (*)(fftw_plan)> plan(
        fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE), fftw_destroy_plan);
    std::copy(signal.begin(), signal.end(), in.get());
    fftw_execute(plan.get());

    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (size_t b = 0; b < bins.size(); b++)
        bins[b] = {out.get()[b][0], out.get()[b][1]};
    return bins;
}

std::vector<int> strongestPartialsHz(const std::vector<float>& loop, int rate, int count, double& share)
{
    EXPECT_EQ(loop.size(), 3u * rate) << "not one 3-second loop";
    const auto bins = spectrumOf(loop);
    const int top = rate / 2 - 2; // the highest frequency whose bins all exist
    std::vector<double> energy(top + 2, 0.0);
    for (int f = 2; f <= top; f++)
        for (int b = 3 * f - 5; b <= 3 * f + 5; b++)
            energy[f] += std::norm(bins[b]);

    std::vector<int> partials;
    for (int f = 2; f <= top; f++)
        if (energy[f] > 0.0 && energy[f] >= energy[f - 1] && energy[f] > energy[f + 1])
            partials.push_back(f);
    std::sort(partials.begin(), partials.end(), [&](int a, int b) { return energy[a] > energy[b]; });
    partials.resize(std::min<size_t>(partials.size(), count));
    std::sort(partials.begin(), partials.end());

    double total = 0.0, found = 0.0;
    for (const auto& bin : bins)
        total += std::norm(bin);
    for (const int f : partials)
        found += energy[f];
    share = total > 0.0 ? found / total : 0.0;
    return partials;
}

void writeSpectrumFile(const std::filesystem::path& file, const std::vector<double>& values)
{
    std::ofstream out(file, std::ios::binary);
    char record[64];
    for (size_t k = 0; k < values.size(); k++)
    {
        const int length = std::snprintf(record, sizeof record, "%7zu%14.7E%15.7E%15.7E\n", k, values[k], 0.0, 0.0);
        ASSERT_EQ(length, 52) << "record " << k;
        out.write(record, length);
    }
    ASSERT_TRUE(out.good()) << "cannot write " << file;
}
} // namespace render_test
