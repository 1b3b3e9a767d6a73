// A small scanner of JSON structure: strings, objects and arrays, nothing
// more, which is all it takes to know where each key stands.
#include "json_lines.h"

namespace skyhum::data
{
namespace
{
// The content of the string starting at the quote `at`, escapes resolved
// for the plain cases (keys are slot names and manifest words); `at` ends
// past the closing quote.
std::string readString(std::string_view text, size_t& at, int& line)
{
    std::string value;
    at++;
    while (at < text.size() && text[at] != '"')
    {
        if (text[at] == '\\' && at + 1 < text.size())
        {
            at++;
            value += text[at] == 'n' ? '\n' : text[at] == 't' ? '\t' : text[at];
        }
        else
        {
            if (text[at] == '\n')
                line++;
            value += text[at];
        }
        at++;
    }
    at++;
    return value;
}

struct Container
{
    bool object = false;
    bool expectKey = false;
    std::string key; // the object's key whose value is being read
};
} // namespace

JsonKeyLines::JsonKeyLines(std::string_view text)
{
    std::vector<Container> open;
    int line = 1;
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '\n')
        {
            line++;
            at++;
        }
        else if (c == '"')
        {
            const int startLine = line;
            std::string value = readString(text, at, line);
            if (!open.empty() && open.back().object && open.back().expectKey)
            {
                open.back().key = std::move(value);
                open.back().expectKey = false;
                JsonKeyPath path;
                for (const auto& container : open)
                    if (container.object)
                        path.push_back(container.key);
                lines_.emplace(std::move(path), startLine);
            }
        }
        else if (c == '{' || c == '[')
        {
            open.push_back({c == '{', c == '{', {}});
            at++;
        }
        else if (c == '}' || c == ']')
        {
            if (!open.empty())
                open.pop_back();
            at++;
        }
        else if (c == ',')
        {
            if (!open.empty() && open.back().object)
                open.back().expectKey = true;
            at++;
        }
        else
            at++;
    }
}

int JsonKeyLines::lineOf(const JsonKeyPath& path) const
{
    JsonKeyPath prefix = path;
    while (!prefix.empty())
    {
        const auto found = lines_.find(prefix);
        if (found != lines_.end())
            return found->second;
        prefix.pop_back();
    }
    return 1;
}
} // namespace skyhum::data
