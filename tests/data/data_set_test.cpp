// What a data set hands an engine: the same spectra with the same phases
// whatever the format, and loops equal to those made from the TT values put
// straight into the model spectra.
#include "core/startup.h"
#include "data/data_set.h"
#include "set_builder.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

namespace
{
using namespace skyhum::data;
using namespace data_test;
using skyhum::engine::Engine;
using skyhum::engine::PhaseGenerator;
using skyhum_test::drawAfter;
using skyhum_test::nextDraw;
using skyhum_test::TempFolder;

constexpr long readerDraws = 15L * 2999;

// Values that every format writes exactly, fixed-column's 7 digits included.
double valueOf(int m, int l)
{
    return l < 2 ? 0.0 : ((l * 7 + m * 13) % 97 + 1) * 12.5;
}

std::string lines(int first, int last, const std::function<std::string(int)>& row)
{
    std::string text;
    for (int l = first; l <= last; l++)
        text += row(l);
    return text;
}

std::string fixedColumn(int m)
{
    return lines(0, 2999, [m](int l) {
        char record[64];
        std::snprintf(record, sizeof record, "%7d%14.7E%15.7E%15.7E\n", l, valueOf(m, l), 0.0, 0.0);
        return std::string(record);
    });
}

// CLASS with format = camb: TT in μK², its columns in CAMB's order.
std::string classMicroKelvin(int m)
{
    return "# total lensed [l(l+1)/2pi] C_l's (units: [microK]^2)\n"
           "#\n# 1:l     2:TT                     3:EE                     4:BB                     5:TE\n" +
           lines(2, 3000, [m](int l) {
               char row[160];
               std::snprintf(row, sizeof row, "%5d %24.12e %24.12e %24.12e %24.12e\n", l, valueOf(m, l), 0.5, 0.0, -1.0);
               return std::string(row);
           });
}

std::string camb(int m)
{
    return "#    L    TT             EE             BB             TE\n" + lines(2, 2998, [m](int l) {
               char row[120];
               std::snprintf(row, sizeof row, "%6d %14.6E %14.6E %14.6E %14.6E\n", l, valueOf(m, l), 0.1, 0.0, 2.0);
               return std::string(row);
           });
}

std::string plainTable(int m)
{
    return "# l Dl_TT\n" + lines(2, 2998, [m](int l) {
               char row[64];
               std::snprintf(row, sizeof row, "%d\t%.10g\n", l, valueOf(m, l));
               return std::string(row);
           });
}

std::vector<double> spectraIn(Engine& engine)
{
    std::vector<double> copy;
    for (int m = 0; m < 15; m++)
        for (int k = 0; k < 2999; k++)
        {
            copy.push_back(engine.modelSpectrum(m)[k][0]);
            copy.push_back(engine.modelSpectrum(m)[k][1]);
        }
    return copy;
}

// The same fifteen spectra, once in the fixed-column layout through the
// default reader and once in a mix of the other formats through a data set,
// reach a new engine bit for bit the same, phases included, and leave its
// generator where the fixed-column reader leaves it.
TEST(DataSetSpectra, ASpectrumSoundsTheSameInEveryFormat)
{
    const TempFolder fixed;
    const TempFolder mixed;
    std::vector<std::string> mix;
    for (int m = 0; m < 15; m++)
    {
        writeText(fixed.path() / (slotName(m) + ".dat"), fixedColumn(m));
        const std::function<std::string(int)> formats[] = {classMicroKelvin, camb, plainTable, fixedColumn};
        mix.push_back(formats[m % 4](m));
    }
    writeSet(mixed.path(), mix);

    Engine fixedEngine;
    fixedEngine.setSpectra(skyhum::core::spectraOf(readDefaultDataSet(fixed.path())));
    const std::vector<double> fromFixedColumn = spectraIn(fixedEngine);
    const int afterFixedColumn = nextDraw(fixedEngine);
    EXPECT_EQ(afterFixedColumn, drawAfter(PhaseGenerator(), readerDraws));

    const DataSet set = loadDataSet(mixed.path());
    Engine setEngine;
    setEngine.setSpectra(skyhum::core::spectraOf(set));
    const std::vector<double> fromDataSet = spectraIn(setEngine);
    const int afterDataSet = nextDraw(setEngine);
    EXPECT_EQ(afterDataSet, drawAfter(PhaseGenerator(), readerDraws));
    ASSERT_EQ(fromDataSet.size(), fromFixedColumn.size());
    for (size_t i = 0; i < fromDataSet.size(); i++)
        ASSERT_EQ(fromDataSet[i], fromFixedColumn[i]) << "model " << i / 2 / 2999 << " bin " << i / 2 % 2999;
    EXPECT_EQ(set.files[5].path, mixed.path() / "conf2_max.dat");
}

// The test's own reading of a file's TT column: l in the first column, TT
// in column `column` (0-based), comment lines skipped.
std::vector<double> columnValues(const std::filesystem::path& path, size_t column, double factor)
{
    std::vector<double> values(2999, 0.0);
    std::istringstream text(fileText(path));
    std::string line;
    while (std::getline(text, line))
    {
        if (line.find('#') != std::string::npos || line.empty())
            continue;
        std::istringstream fields(line);
        std::vector<double> numbers;
        double number = 0.0;
        while (fields >> number)
            numbers.push_back(number);
        const auto l = static_cast<size_t>(numbers.at(0));
        if (l < values.size())
            values[l] = numbers.at(column) * factor;
    }
    return values;
}

struct Source
{
    std::string name;
    size_t column;
    double factor;
};

std::vector<double> loopsAfterSynthesis(Engine& engine)
{
    engine.findPeaks();
    engine.synthesise(skyhum::engine::SynthesisSettings{});
    std::vector<double> loops;
    for (int m = 0; m < 15; m++)
        loops.insert(loops.end(), engine.loop(m), engine.loop(m) + 17988);
    return loops;
}

// A folder of real CLASS and CAMB outputs in every format, named as the
// manifest lists them, gives the loops that the same TT values give when put
// straight into the model spectra.
TEST(DataSetSpectra, RealOutputsGiveTheLoopsOfTheirValues)
{
    const TempFolder folder;
    const double microKelvin = 2.7255e6;
    const Source sources[] = {
        {"lcdm_00_cl_lensed.dat", 1, microKelvin * microKelvin},
        {"lcdm_cambfmt_00_cl_lensed.dat", 1, 1.0},
        {"lcdm_lensedCls.dat", 1, 1.0},
        {"lcdm_scalCls.dat", 1, 1.0},
        {"conf4_med.dat", 1, 1.0},
        {"lcdm_table.txt", 1, 1.0},
    };
    for (const char* name : {"class/lcdm_00_cl_lensed.dat", "class/lcdm_cambfmt_00_cl_lensed.dat",
                             "camb/lcdm_lensedCls.dat", "camb/lcdm_scalCls.dat"})
        std::filesystem::copy_file(boltzmann(name), folder.path() / boltzmann(name).filename());
    std::filesystem::copy_file(std::filesystem::path(SKYHUM_ASSET_DIR) / "conf4_med.dat", folder.path() / "conf4_med.dat");
    {
        // A script's table: l and TT from the CAMB output, nothing else.
        std::string table = "# l TT [uK^2]\n";
        std::istringstream camb(fileText(boltzmann("camb/lcdm_scalCls.dat")));
        std::string line;
        while (std::getline(camb, line))
            if (line[0] != '#')
            {
                std::istringstream fields(line);
                std::string l, tt;
                fields >> l >> tt;
                table += l + " " + tt + "\n";
            }
        writeText(folder.path() / "lcdm_table.txt", table);
    }
    std::string manifest = R"({"name": "One model six ways", "files": {)";
    for (int m = 0; m < 15; m++)
        manifest += (m ? ", \"" : "\"") + slotName(m) + "\": \"" + sources[m % 6].name + "\"";
    writeText(folder.path() / manifestName, manifest + "}}");

    Engine setEngine;
    setEngine.setSpectra(skyhum::core::spectraOf(loadDataSet(folder.path())));
    const std::vector<double> played = loopsAfterSynthesis(setEngine);

    // The values put straight in, each at the phase a new engine's own
    // generator gives it, in the order the reader draws them. A reading of
    // silent spectra first takes the engine's generator past those draws, to
    // where the pass starts from after a reading.
    Engine direct;
    direct.setSpectra(skyhum::engine::Spectra{});
    PhaseGenerator directPhases;
    for (int m = 0; m < 15; m++)
    {
        const Source& source = sources[m % 6];
        const auto values = columnValues(folder.path() / source.name, source.column, source.factor);
        for (int k = 0; k < 2999; k++)
        {
            const double phase = directPhases.nextPhase();
            direct.modelSpectrum(m)[k][0] = values[static_cast<size_t>(k)] * std::cos(phase);
            direct.modelSpectrum(m)[k][1] = values[static_cast<size_t>(k)] * std::sin(phase);
        }
    }
    const std::vector<double> directLoops = loopsAfterSynthesis(direct);

    double loudest = 0.0;
    for (size_t i = 0; i < played.size(); i++)
    {
        ASSERT_NEAR(played[i], directLoops[i], 1e-12) << "model " << i / 17988 << " sample " << i % 17988;
        loudest = std::max(loudest, std::fabs(played[i]));
    }
    EXPECT_EQ(loudest, 1.0) << "the loops sound";
}
} // namespace
