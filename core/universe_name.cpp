// A universe's text as a name.
#include "universe_name.h"

#include <sstream>

namespace skyhum::core
{
namespace
{
constexpr const char* defaultUniverseName = "Planck 2018 best fit";
} // namespace

std::string universeName(std::string_view text)
{
    std::istringstream fields{std::string(text)};
    std::string name;
    std::string field;
    while (fields >> field)
        name += (name.empty() ? "" : " ") + field;
    return name.empty() ? defaultUniverseName : name;
}
} // namespace skyhum::core
