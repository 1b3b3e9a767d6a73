// What every cue file shares, whatever its keys set: one key a line, its
// time first, in seconds rising strictly from a first key at 0; `#` starts a
// comment and blank lines are ignored; every key gives a gain or none does;
// and a sweep has two keys at least. The kinds of key differ only in what
// the rest of a line holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace skyhum::render
{
// The longest sweep, the length of the longest --loops render (1000 loops
// of 3 s), which keeps a sweep's samples well inside memory.
constexpr double longestSweepSeconds = 3000.0;

// What every key has.
struct CueTiming
{
    double time = 0.0;          // seconds
    std::optional<double> gain; // 0..1; every key gives one or none does
};

// One line that holds a key: its fields apart by white space, the comment
// left out, and where it stands for messages.
class CueLine
{
public:
    CueLine(std::string file, int number, std::vector<std::string> fields);

    const std::vector<std::string>& fields() const { return fields_; }
    // Throws UsageError "FILE:LINE: what".
    [[noreturn]] void refuse(const std::string& what) const;
    // The first field as a time, or refuses it.
    double time() const;
    // `text` as a gain, as --gain would take it, or refuses it.
    double gain(const std::string& text) const;

private:
    std::string file_;
    int number_;
    std::vector<std::string> fields_;
};

// The lines of `text` that hold a key, from the file called `name`.
std::vector<CueLine> cueLines(const std::string& text, const std::string& name);

// Refuses `key`, read from `line`, when it does not follow the keys before
// it (`first` and `last`, none for the first key): the first not at 0, a
// time that does not rise, a gain where the first has none or none where
// it has one.
void checkFollows(const CueLine& line, const CueTiming& key, const CueTiming* first, const CueTiming* last);

// Refuses a file of fewer than two keys: "NAME: ...".
void checkKeyCount(std::size_t keys, const std::string& name);

// The keys of the file called `name`, each made from its line by
// `readKey(const CueLine&)`, which refuses what only its kind of key can
// get wrong; Key is a CueTiming.
template <typename Key, typename ReadKey>
std::vector<Key> readKeys(const std::string& text, const std::string& name, ReadKey readKey)
{
    std::vector<Key> keys;
    for (const CueLine& line : cueLines(text, name))
    {
        Key key = readKey(line);
        checkFollows(line, key, keys.empty() ? nullptr : &keys.front(), keys.empty() ? nullptr : &keys.back());
        keys.push_back(std::move(key));
    }
    checkKeyCount(keys.size(), name);
    return keys;
}

// The text of a cue file; throws UsageError when it cannot be read.
std::string cueFileText(const std::filesystem::path& file);
} // namespace skyhum::render
