/*
 * Gathers evidence about rendered audio from two sides. On one, runRender starts the tool and
 * captures its text, and the file it wrote goes through readWav into spectrumOf and
 * strongestPartialsHz, or through fileText into sha256OfFile. On the other, programSet supplies
 * the spectra from which programLoop and programPeakTable build the reference in this process.
 * Helpers that return a value report trouble as a non-fatal GoogleTest failure and carry on or
 * return a default or partly filled result, so a test has to check what it got before indexing
 * into it.
 */
#include "render_harness.h"

#include "core/control_state.h"
#include "core/startup.h"
#include "data/data_location.h"
#include "engine/engine.h"
#include "tools/played_loop.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <fftw3.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

// POSIX leaves this declaration to the program. runRender passes it on, so the child inherits the
// test's environment.
extern char** environ;

namespace render_test
{
TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and path_
    // can be set only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhum-render-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overloads keep a failed clean-up from throwing out of a destructor; the
    // folder is then simply left behind.
    std::error_code ignored;
    // Entries cannot be unlinked from a folder without owner write and search permission, so these
    // are restored before the removal. Only the folder itself is changed, not its subfolders.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives an empty string, the same as an empty file. That is why
// sha256OfFile and expectedText check that the file exists first.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult runRender(const std::vector<std::string>& arguments)
{
    // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
    // pipe while the parent sits in waitpid. The folder must live until both files have been read.
    const TempFolder capture;
    const std::string outFile = (capture / "stdout").string();
    const std::string errFile = (capture / "stderr").string();

    std::vector<std::string> words{SKYHUM_RENDER_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv holds pointers into the strings of `words`, so `words` must not grow or change from
    // here until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path. It returns the error
    // number itself instead of setting errno, hence strerror(spawned) below.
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
    // A child ended by a signal has no exit status; exitCode then stays -1, while whatever it had
    // printed is still collected.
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
    // The fields from the header are already filled in when a non-stereo file is turned away, but
    // the sample vectors stay empty.
    if (info.channels != 2)
    {
        ADD_FAILURE() << file << " has " << info.channels << " channels, not 2";
        return wav;
    }

    // Frames are interleaved left, right, left, right, so frame i sits at 2i and 2i + 1.
    // libsndfile scales integer samples to the range -1 to 1 when reading them as floats.
    std::vector<float> frames(2 * static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_float(sound.get(), frames.data(), info.frames), info.frames);
    for (size_t t = 0; t < frames.size(); t += 2)
    {
        wav.left.push_back(frames[t]);
        wav.right.push_back(frames[t + 1]);
    }

    // The raw integers are read as well, so a test can check 16-bit steps without the float
    // scaling. For other sample formats leftPcm stays empty.
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
    {
        std::vector<short> pcm(frames.size());
        // The float read left the position at the end of the file; without going back, the second
        // read would return no frames.
        sf_seek(sound.get(), 0, SEEK_SET);
        EXPECT_EQ(sf_readf_short(sound.get(), pcm.data(), info.frames), info.frames);
        for (size_t t = 0; t < pcm.size(); t += 2)
            wav.leftPcm.push_back(pcm[t]);
    }
    return wav;
}

namespace
{
// The set the program reads at launch. It looks for the default set beside
// the running executable, as the tool does; both must read the same files.
skyhum::data::DataSet programSet()
{
    // Without this check, a comparison of tool and program could fail, or pass, because of
    // different input files rather than the rendering.
    EXPECT_TRUE(std::filesystem::equivalent(skyhum::data::defaultDataFolder(), defaultSpectrumFolder()))
        << skyhum::data::defaultDataFolder() << " is not " << defaultSpectrumFolder();
    return skyhum::core::readSetToPlay({});
}
} // namespace

std::vector<float> programLoop(const skyhum::render::RenderOptions& options)
{
    return skyhum::render::RenderEngine(options, programSet()).loop(options.gain);
}

std::string programPeakTable()
{
    // Through a stream, as the program prints it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::tmpfile(), std::fclose);
    if (!stream)
    {
        ADD_FAILURE() << "cannot create a temporary file";
        return {};
    }
    // startEngine needs an engine to start, but only the text it prints is used; `played` is
    // discarded.
    skyhum::engine::PlayedLoop played;
    skyhum::core::startEngine(programSet(), played, stream.get());

    std::string text;
    // C requires a repositioning between writing and reading the same stream, and the reading has
    // to begin at the first byte.
    std::rewind(stream.get());
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0)
        text.append(buffer, n);
    return text;
}

namespace
{
// FIPS 180-4. Enough of it to hash a file in memory.
class Sha256
{
public:
    // Use a fresh object for each message: state_ carries on from block to block and is never
    // reset here.
    std::string hexDigest(const std::string& message)
    {
        std::string padded = message;
        padded += static_cast<char>(0x80);
        // Zeros fill up to 8 bytes short of a block, leaving room for the length. A 3-byte message
        // becomes 4 with the marker, 56 with zeros and 64 with the length, one block; a 56-byte
        // message has no room left and pads to 120, then 128, two blocks.
        while (padded.size() % 64 != 56)
            padded += '\0';
        // The length counts the bits of the original message, not of the padded one, and is
        // appended most significant byte first.
        const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
        for (int shift = 56; shift >= 0; shift -= 8)
            padded += static_cast<char>((bits >> shift) & 0xff);
        for (size_t block = 0; block < padded.size(); block += 64)
            compress(reinterpret_cast<const unsigned char*>(padded.data() + block));

        std::string hex;
        char word[9];
        for (const uint32_t h : state_)
        {
            std::snprintf(word, sizeof word, "%08x", h);
            hex += word;
        }
        return hex;
    }

private:
    // n must lie in 1..31, since a shift by 32 is undefined; the callers use 2 to 25.
    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    // Mixes one 64-byte block into state_. Blocks must come in message order, because each starts
    // from the state the previous one left. All sums wrap modulo 2^32, which the unsigned type
    // guarantees.
    void compress(const unsigned char* block)
    {
        static constexpr uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        // Assembling each word byte by byte reads it as big-endian on any host and needs no
        // alignment of the block.
        for (int t = 0; t < 16; t++)
            w[t] = static_cast<uint32_t>(block[4 * t]) << 24 | static_cast<uint32_t>(block[4 * t + 1]) << 16 |
                   static_cast<uint32_t>(block[4 * t + 2]) << 8 | static_cast<uint32_t>(block[4 * t + 3]);
        for (int t = 16; t < 64; t++)
        {
            const uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
        for (int t = 0; t < 64; t++)
        {
            const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[t] + w[t];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The shift runs from h down so that each variable takes its neighbour's old value; t1
            // and t2 are computed beforehand because they need the values from before the shift.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const uint32_t next[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; i++)
            state_[i] += next[i];
    }

    uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
};
} // namespace

std::string sha256OfFile(const std::filesystem::path& file)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    return Sha256().hexDigest(fileText(file));
}

std::string expectedText(const std::string& name)
{
    const auto file = std::filesystem::path(SKYHUM_RENDER_EXPECTED_DIR) / name;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    return fileText(file);
}

// The transform is unnormalised: a sine of amplitude A that fits the signal a whole number of
// times gives a bin of magnitude A * n / 2. Callers comparing signals of different lengths must
// scale for that.
std::vector<std::complex<double>> spectrumOf(const std::vector<float>& signal)
{
    const int n = static_cast<int>(signal.size());
    const std::unique_ptr<double, void (*)(void*)> in(static_cast<double*>(fftw_malloc(sizeof(double) * n)), fftw_free);
    const std::unique_ptr<fftw_complex, void (*)(void*)> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1))), fftw_free);
    const std::unique_ptr<fftw_plan_s, void (*)(fftw_plan)> plan(
        fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE), fftw_destroy_plan);
    // Copied in after planning, since FFTW planning may overwrite its arrays with flags other than
    // FFTW_ESTIMATE.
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
    // At rate 5996, top is 2996 and its last bin 3 * 2996 + 5 = 8993, within the 8994 that exist;
    // 2997 would reach 8996. At the low end the loop starts at 2 because 1 Hz would need bin -2.
    const int top = rate / 2 - 2; // the highest frequency whose bins all exist
    // The spare element past top stays zero, so the comparison with energy[f + 1] below is in
    // range for f = top.
    std::vector<double> energy(top + 2, 0.0);
    // Each window is 11 bins wide and moves by 3, so neighbours share 8 bins and one partial also
    // raises the frequencies around it. Partials less than 4 Hz apart share bins, which `share`
    // then counts twice.
    for (int f = 2; f <= top; f++)
        for (int b = 3 * f - 5; b <= 3 * f + 5; b++)
            energy[f] += std::norm(bins[b]);

    std::vector<int> partials;
    // Using >= on one side and > on the other picks one frequency, the upper, when two neighbours
    // tie. Requiring energy above zero keeps silence from yielding partials.
    for (int f = 2; f <= top; f++)
        if (energy[f] > 0.0 && energy[f] >= energy[f - 1] && energy[f] > energy[f + 1])
            partials.push_back(f);
    std::sort(partials.begin(), partials.end(), [&](int a, int b) { return energy[a] > energy[b]; });
    // Fewer than `count` are returned when the loop has fewer peaks; the list is not padded.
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
        // The widths add up as 7 + 14 + 15 + 15 plus the line feed. 300 is written as
        // 3.0000000E+02, 13 characters padded to 14. An index above seven digits, or a negative
        // value with a three-digit exponent, would widen the record and trip the check below.
        const int length = std::snprintf(record, sizeof record, "%7zu%14.7E%15.7E%15.7E\n", k, values[k], 0.0, 0.0);
        // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
        // the failure itself.
        ASSERT_EQ(length, 52) << "record " << k;
        out.write(record, length);
    }
    ASSERT_TRUE(out.good()) << "cannot write " << file;
}
MeasuredLoudness measuredLoudness(const std::vector<std::vector<float>>& channels, int rate)
{
    const auto count = static_cast<unsigned>(channels.size());
    ebur128_state* meter = ebur128_init(count, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (meter == nullptr || channels.empty())
        return {0.0, 0.0};
    const size_t frames = channels[0].size();
    // libebur128 takes interleaved frames: channel c of frame i goes to i * count + c. Every
    // channel must be at least as long as the first, whose length sets the frame count.
    std::vector<float> interleaved(frames * count);
    for (size_t i = 0; i < frames; i++)
        for (unsigned c = 0; c < count; c++)
            interleaved[i * count + c] = channels[c][i];
    ebur128_add_frames_float(meter, interleaved.data(), frames);
    MeasuredLoudness result{};
    ebur128_loudness_global(meter, &result.integrated);
    double peak = 0.0;
    for (unsigned c = 0; c < count; c++)
    {
        double channelPeak = 0.0;
        ebur128_true_peak(meter, c, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    // The loudest channel decides. The meter's peak is linear, so 1.0 becomes 0 dB, 0.5 about
    // -6.02 dB, and pure silence minus infinity.
    result.truePeak = 20.0 * std::log10(peak);
    ebur128_destroy(&meter);
    return result;
}
} // namespace render_test
