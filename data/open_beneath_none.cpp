// Where no call opens a file only beneath its folder (the browser's C
// library has no openat2): nothing is opened beneath a root, so no remote
// request reads a file.
#include "open_beneath.h"

namespace skyhum::data
{
OpenedFile openBeneath(const std::filesystem::path&, const std::filesystem::path&)
{
    OpenedFile opened;
    opened.problem = noOpeningBeneath;
    return opened;
}
} // namespace skyhum::data
