// Pictures and frames that go into a talk as they are: the labels' '_'
// marks drawn as subscripts (in the painter's pixels and in SVG), both
// axes named, and in the set's picture every label clear of the curves and
// every peak and its mark whole inside its panel.
#include "ink_columns.h"
#include "movie_reader.h"
#include "render_harness.h"

#include "core/startup.h"
#include "tools/pictures.h"
#include "tools/played_loop.h"
#include "ui/plain_words.h"
#include "ui/spectrum_figures.h"

#include <gtest/gtest.h>

#include <regex>

using namespace render_test;
namespace ui = skyhum::ui;
namespace render = skyhum::render;

namespace
{
// The text elements of an SVG file, whole, tags included.
std::vector<std::string> svgTexts(const std::string& svg)
{
    std::vector<std::string> texts;
    const std::regex element("<text [^>]*>.*?</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
        texts.push_back(it->str());
    return texts;
}

// A panel's ground in the set's picture.
bool isPanel(const ui::Colour& colour)
{
    return colour.red == 18 && colour.green == 18 && colour.blue == 24 && colour.alpha == 255;
}
} // namespace

// JUCE's painter draws "M_M" as a large M and a smaller, lowered M; without
// the mark for subscripts the underscore is drawn as a glyph of its own.
TEST(Subscripts, AreDrawnSmallerAndLowerByThePainter)
{
    const render::PictureResources resources;
    render::FrameCanvas canvas;
    const auto glyphs = [&](bool subscripts) {
        ui::Figure figure{ui::figureWidth, ui::figureHeight, {0, 0, 0}, {}};
        figure.shapes.push_back(
            ui::Text{"M_M", 100, 100, 1000, 200, 120, ui::Align::Left, {255, 255, 255}, subscripts});
        int stride = 0;
        const std::uint8_t* pixels = canvas.draw(figure, stride);
        return test_text::inkRuns(ui::figureWidth, ui::figureHeight, [&](int x, int y) {
            return pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + 4 * static_cast<size_t>(x) + 1] > 128;
        });
    };

    const std::vector<test_text::InkRun> marked = glyphs(true);
    ASSERT_EQ(marked.size(), 2u) << "two letters, no underscore";
    const test_text::InkRun& base = marked[0];
    const test_text::InkRun& low = marked[1];
    EXPECT_LT(low.height(), 0.8 * base.height()) << "the subscript is smaller";
    EXPECT_GT(low.bottom, base.bottom + 120 * 0.15) << "the subscript is lowered";
    EXPECT_GT(glyphs(false).size(), 2u) << "a file's name keeps its underscore";
}

// In SVG every label that holds a '_' mark is one text element whose
// subscript runs are smaller and lowered tspans; no underscore is left.
struct SubscriptCase
{
    const char* name;
    std::vector<std::string> options;
    const char* symbol;    // the text before the subscript
    const char* subscript; // the subscript's run
};

void PrintTo(const SubscriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class SvgSubscripts : public ::testing::TestWithParam<SubscriptCase>
{
};

TEST_P(SvgSubscripts, AreSmallerLoweredRuns)
{
    const SubscriptCase& c = GetParam();
    const TempFolder folder;
    std::vector<std::string> arguments = c.options;
    arguments.push_back((folder / "x.svg").string());
    const RunResult run = runRender(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The symbol may end the run that rises again after an earlier subscript.
    const std::regex subscripted(std::string(c.symbol) +
                                 R"re((?:</tspan>)?<tspan font-size="([0-9.]+)" dy="([0-9.]+)">)re" + c.subscript + "</tspan>");
    const std::regex fontSize(R"re(^<text [^>]*font-size="([0-9.]+)")re");
    int found = 0;
    for (const std::string& text : svgTexts(fileText(folder / "x.svg")))
    {
        std::smatch match;
        if (!std::regex_search(text, match, subscripted))
            continue;
        found++;
        const double subscriptSize = std::stod(match[1]);
        const double drop = std::stod(match[2]);
        ASSERT_TRUE(std::regex_search(text, match, fontSize)) << text;
        const double size = std::stod(match[1]);
        EXPECT_LT(subscriptSize, 0.8 * size) << text;
        EXPECT_GT(drop, 0.15 * size) << text;
        EXPECT_EQ(text.find('_'), std::string::npos) << text;
    }
    EXPECT_GT(found, 0) << "no " << c.symbol << " with subscript " << c.subscript;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SvgSubscripts,
    ::testing::Values(
        SubscriptCase{"set Omega_Lambda", {"--picture", "set"}, "Ω", "Λ"},
        SubscriptCase{"set baryon fraction", {"--picture", "set"}, "Ω", "m"},
        SubscriptCase{"frame caption", {"--config", "4"}, "Ω", "Λ"},
        SubscriptCase{"frame variants", {"--config", "4"}, "Ω", "b"},
        SubscriptCase{"universe omega_b", {"--picture", "set", "--universe", "x=omega_b:0.015:0.03 y=n_s:0.9:1.0"},
                      "ω", "b"},
        SubscriptCase{"universe n_s", {"--picture", "set", "--universe", "x=omega_b:0.015:0.03 y=n_s:0.9:1.0"},
                      "n", "s"},
        SubscriptCase{"one universe's slide", {"--universe", "omega_b=0.020"}, "ω", "cdm"},
        SubscriptCase{"one universe's N_eff", {"--universe", "omega_b=0.020"}, "N", "eff"}));

// A slide of one universe is captioned as its movie is: its box's values in
// the knobs' symbols (the ΛCDM box's seven, the textbook box's three), with
// their subscripts as runs, and not the text it was typed as; its PNG is
// that picture.
TEST(UniverseSlide, IsCaptionedWithItsValuesAsItsMovieIs)
{
    const struct
    {
        const char* typed;
        std::vector<std::string> values;
    } cases[] = {
        {"omega_b=0.020",
         {"ωb = 0.02000", "ωcdm = 0.1200", "h = 0.6736 × 100 km/s/Mpc", "ns = 0.9649", "As = 2.099 × 10⁻⁹",
          "τ = 0.0544", "Neff = 3.044"}},
        {"Omega_m=0.3 Omega_k=0.05", {"ΩΛ = 0.650 · Ωk = 0.050 · Ωb/Ωm = 0.160"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const TempFolder folder;
        ASSERT_EQ(runRender({"--universe", c.typed, (folder / "slide.svg").string()}).exitCode, 0);
        std::string captions;
        for (const std::string& text : svgTexts(fileText(folder / "slide.svg")))
        {
            EXPECT_EQ(text.find(c.typed), std::string::npos) << text;
            captions += std::regex_replace(text, std::regex("<[^>]*>"), "") + "\n";
        }
        for (const std::string& value : c.values)
            EXPECT_NE(captions.find(value), std::string::npos) << value << " not in\n" << captions;

        const RunResult png = runRender({"--universe", c.typed, "--size", "640x360", (folder / "slide.png").string()});
        ASSERT_EQ(png.exitCode, 0) << png.err;
        const auto pictures = decodePictures(folder / "slide.png");
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].width, 640);
        EXPECT_EQ(pictures[0].height, 360);
    }
}

// Both axes are named in words, the same words as the presentation view's,
// in a frame's SVG and the set's; a movie's frame shows the horizontal
// axis's name in the strip under the axis's numbers.
TEST(AxisNames, AreInPicturesAndFrames)
{
    const TempFolder folder;
    const struct
    {
        std::vector<std::string> options;
        const char* height;
    } pictures[] = {{{"--config", "2"}, ui::words::heardAxisName}, {{"--picture", "set"}, ui::words::setHeightName}};
    for (const auto& picture : pictures)
    {
        std::vector<std::string> arguments = picture.options;
        arguments.push_back((folder / "x.svg").string());
        ASSERT_EQ(runRender(arguments).exitCode, 0);
        const std::string svg = fileText(folder / "x.svg");
        EXPECT_NE(svg.find(std::string(">") + ui::words::frequencyAxisName + "</text>"), std::string::npos);
        EXPECT_NE(svg.find(std::string(">") + picture.height + "</text>"), std::string::npos);
    }

    ASSERT_EQ(runRender({"--loops", "1", (folder / "x.mkv").string()}).exitCode, 0);
    const auto frames = decodePictures(folder / "x.mkv");
    ASSERT_FALSE(frames.empty());
    const ui::PanelArea panel = ui::spectrumFramePanel();
    const int nameTop = static_cast<int>(panel.top + panel.height + 46.0f);
    const int nameBottom = nameTop + 26;
    int inked = 0;
    for (int y = nameTop; y < nameBottom; y++)
        for (int x = static_cast<int>(panel.left); x < static_cast<int>(panel.left + panel.width); x++)
            inked += frames[0].at(x, y) > 100 ? 1 : 0;
    EXPECT_GT(inked, 200) << "no name under the axis's numbers";
    const GreyPicture& frame = frames[0];
    int above = 0;
    for (int y = 0; y < static_cast<int>(panel.top); y++)
        for (int x = static_cast<int>(panel.left); x < static_cast<int>(panel.left + panel.width / 2); x++)
            above += frame.at(x, y) > 100 ? 1 : 0;
    EXPECT_GT(above, 200) << "no name for the height above the panel";
}

// The set's picture of the default set and of the measured sky (whose
// tallest peaks reach the top of their scale): every label's box misses
// every point of every curve, and every peak's mark lies whole inside its
// panel; a frame's line keeps its tallest peak's stroke inside its cut.
TEST(SetPicture, LabelsClearTheCurvesAndPeaksStayWhole)
{
    for (const char* setName : {"", "sky"})
    {
        SCOPED_TRACE(setName);
        render::RenderOptions options;
        options.dataFolder = setName;
        const skyhum::data::DataSet set = skyhum::core::readSetToPlay(options.dataFolder);
        const render::RenderEngine engine(options, set);
        const ui::Figure figure = render::setFigureOf(set, engine, options);

        std::vector<ui::Text> labels;
        std::vector<ui::PixelPoint> points;
        std::vector<ui::Box> panels;
        std::vector<std::pair<size_t, ui::Disc>> marks; // with the panel they are drawn in
        for (const ui::Shape& shape : figure.shapes)
        {
            if (const auto* text = std::get_if<ui::Text>(&shape); text && text->subscripts)
                labels.push_back(*text);
            if (const auto* line = std::get_if<ui::Polyline>(&shape))
                points.insert(points.end(), line->points.begin(), line->points.end());
            if (const auto* box = std::get_if<ui::Box>(&shape); box && isPanel(box->colour))
                panels.push_back(*box);
            if (const auto* disc = std::get_if<ui::Disc>(&shape); disc && labels.size() < panels.size())
                marks.emplace_back(panels.size() - 1, *disc);
        }
        ASSERT_EQ(labels.size(), 15u);
        ASSERT_EQ(panels.size(), 15u);
        ASSERT_GT(marks.size(), 30u);
        for (const ui::Text& label : labels)
            for (const ui::PixelPoint& p : points)
                ASSERT_FALSE(p.x >= label.x && p.x <= label.x + label.width && p.y >= label.y &&
                             p.y <= label.y + label.height)
                    << label.utf8 << " over a curve at " << p.x << "," << p.y;
        for (const auto& [index, mark] : marks)
        {
            const ui::Box& panel = panels[index];
            EXPECT_GE(mark.centreY - mark.radius, labels[index].y + labels[index].height)
                << "a peak's mark under " << labels[index].utf8 << "'s label";
            EXPECT_LE(mark.centreY + mark.radius, panel.y + panel.height);
            EXPECT_GE(mark.centreX - mark.radius, panel.x - 1.0f);
            EXPECT_LE(mark.centreX + mark.radius, panel.x + panel.width + 1.0f);
        }
    }

    // The loudest bin of a frame lies on its panel's top edge.
    render::RenderOptions options;
    const skyhum::data::DataSet set = skyhum::core::readSetToPlay({});
    const render::RenderEngine engine(options, set);
    const ui::Figure frame = render::spectrumFigure(engine, render::captionOf(set, options, 1, 0.0f), options);
    for (const ui::Shape& shape : frame.shapes)
        if (const auto* line = std::get_if<ui::Polyline>(&shape))
        {
            ASSERT_TRUE(line->clip.has_value());
            for (const ui::PixelPoint& p : line->points)
                ASSERT_GE(p.y - line->thickness / 2, line->clip->y);
        }
}
