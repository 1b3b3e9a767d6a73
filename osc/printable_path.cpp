// Escaping and shortening of sender-supplied OSC paths for printing: the
// same rules as every other text that reaches the terminal.
#include "printable_path.h"

#include "data/printable_text.h"

namespace skyhum::osc
{
std::string printablePath(const char* path)
{
    return data::printableText(path, printablePathLength);
}
} // namespace skyhum::osc
