// Helpers for the data-set tests: the real Boltzmann-code outputs kept with
// the tests, and folders of fifteen spectra built from them or from text.
#pragma once

#include "data/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace data_test
{
inline std::filesystem::path boltzmann(const std::string& relative)
{
    return std::filesystem::path(SKYHUM_BOLTZMANN_DIR) / relative;
}

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A plain table "l value" with the given values from l = first on.
inline std::string table(int first, const std::vector<double>& values)
{
    std::ostringstream text;
    text.precision(17);
    text << "# l  TT\n";
    for (size_t i = 0; i < values.size(); i++)
        text << first + static_cast<int>(i) << ' ' << values[i] << '\n';
    return text.str();
}

// A small plain table for slots a test does not look at.
inline std::string filler(int model)
{
    return table(2, {100.0 + model, 200.0, 150.0});
}

// Writes conf1_min.dat .. conf5_max.dat into folder, filler() where
// `contents` has no entry for the model.
inline void writeSet(const std::filesystem::path& folder, const std::vector<std::string>& contents = {})
{
    for (int m = 0; m < 15; m++)
    {
        const size_t i = static_cast<size_t>(m);
        writeText(folder / (skyhum::data::slotName(m) + ".dat"), i < contents.size() && !contents[i].empty() ? contents[i] : filler(m));
    }
}
} // namespace data_test
