// Letters found in a drawn picture by their ink: runs of columns that hold
// a lit pixel, each with its topmost and lowest lit rows. Enough to tell a
// subscript (smaller, lower) from the letter before it without reading text.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace test_text
{
struct InkRun
{
    int left, right, top, bottom;
    int height() const { return bottom - top + 1; }
};

inline std::vector<InkRun> inkRuns(int width, int height, const std::function<bool(int x, int y)>& lit)
{
    std::vector<InkRun> runs;
    bool inside = false;
    for (int x = 0; x < width; x++)
    {
        int top = height, bottom = -1;
        for (int y = 0; y < height; y++)
            if (lit(x, y))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (bottom < 0)
        {
            inside = false;
            continue;
        }
        if (!inside)
            runs.push_back({x, x, top, bottom});
        InkRun& run = runs.back();
        run.right = x;
        run.top = std::min(run.top, top);
        run.bottom = std::max(run.bottom, bottom);
        inside = true;
    }
    return runs;
}
} // namespace test_text
