// The words of a refusal.
#include "refused_message.h"

#include "lo_arguments.h"
#include "printable_path.h"

#include <cstdio>

namespace skyhum::osc
{
namespace
{
// The empty type string stands for a message without arguments; left as it is, a refusal would
// read "takes , got f".
std::string typesInWords(const std::string& types)
{
    return types.empty() ? "no arguments" : types;
}
} // namespace

std::string tracedArguments(const char* types, lo_arg** argv, int argc)
{
    std::string traced;
    // Stops at the shorter of argc and the type string, so argv is not read past either; null
    // types give an empty trace.
    for (int i = 0; i < argc && types != nullptr && types[i] != '\0'; i++)
    {
        // Large enough for the longest float: the greatest one prints 39 digits, a point and 6
        // decimals, about 50 characters with sign, prefix and space. Strings have no such bound
        // and bypass it.
        char field[64];
        switch (types[i])
        {
        case LO_INT32:
            std::snprintf(field, sizeof field, "i:%d ", intAt(argv, i));
            traced += field;
            break;
        case LO_FLOAT:
            std::snprintf(field, sizeof field, "f:%f ", static_cast<double>(floatAt(argv, i)));
            traced += field;
            break;
        case LO_STRING:
        case LO_SYMBOL:
            traced += std::string(1, types[i]) + ":" + printablePath(stringAt(argv, i)) + " ";
            break;
        default:
            // Doubles, blobs, timetags and the rest: their type is what tells.
            traced += std::string(1, types[i]) + " ";
            break;
        }
    }
    return traced;
}

std::string refusalReason(const std::string& path, const char* types, const AcceptedTypes& accepted)
{
    const auto known = accepted.find(path);
    if (known == accepted.end())
        return "no such address";
    std::string takes;
    // With the forms "" and "f" and a string sent, this gives "takes no arguments or f, got s".
    for (const std::string& form : known->second)
        takes += (takes.empty() ? "" : " or ") + typesInWords(form);
    return "takes " + takes + ", got " + typesInWords(types != nullptr ? types : "");
}
} // namespace skyhum::osc
