// Reading skyhum-data.json with nlohmann's JSON library. Unknown keys are
// refused rather than ignored, so that a misspelt key is never silently
// without effect. Every fault names the line of the key it concerns, found
// again in the text, since the library keeps no positions.
#include "manifest.h"

#include "file_bytes.h"
#include "json_lines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace skyhum::data
{
namespace
{
using nlohmann::json;

// Turns the JSON text of a manifest into a Manifest, or throws a ManifestError at the first fault.
// readManifest fetches the bytes under a size limit and hands them to parseManifest, which parses
// them, refuses unknown keys and then checks each known key in turn. ManifestReader holds the
// checks shared by those keys, together with the key positions used to give a fault its line. Keys
// that are absent leave the defaults of Manifest and SlotEntry in place.
constexpr size_t manifestByteLimit = 1 << 20;

const char* const slotKeysText =
    "\"file\", \"format\", \"column\", \"unit\", \"measured\", \"binned\", \"label\"";

// Checks single values and builds slot entries. The key path passed along with each value serves
// only to find the line if the value is refused. The text given here must be the one the JSON was
// parsed from, or the lines would not match.
class ManifestReader
{
public:
    explicit ManifestReader(const std::string& text) : lines_(text) {}

    [[noreturn]] void refuse(const JsonKeyPath& at, const std::string& what) const
    {
        throw ManifestError(lines_.lineOf(at), what);
    }

    // Throws at the first key not in `allowed`. `at` is the path of the object itself; the unknown
    // key is added to it, so that the fault lands on that key's line. `object` must be a JSON
    // object.
    void onlyKeys(const json& object, const std::set<std::string>& allowed, const JsonKeyPath& at,
                  const std::string& where) const
    {
        for (const auto& item : object.items())
            if (allowed.count(item.key()) == 0)
            {
                JsonKeyPath key = at;
                key.push_back(item.key());
                refuse(key, where + "unknown key \"" + item.key() + "\"");
            }
    }

    std::string stringAt(const json& value, const JsonKeyPath& at, const std::string& what) const
    {
        if (!value.is_string())
            refuse(at, what + " must be a text");
        std::string text = value.get<std::string>();
        // JSON can write a NUL as an escape, so it is looked for in the decoded text, not in the
        // file's bytes.
        if (text.find('\0') != std::string::npos)
            refuse(at, what + " holds a NUL character (\\u0000)");
        return text;
    }

    bool flagAt(const json& value, const JsonKeyPath& at, const std::string& what) const
    {
        if (!value.is_boolean())
            refuse(at, what + " must be true or false");
        return value.get<bool>();
    }

    // Demands exactly N entries, so a list is taken whole or refused. Faults in an entry are
    // placed at the line of the list's key, since single entries have no position of their own.
    template <size_t N>
    std::array<std::string, N> labelsAt(const json& value, const std::string& key) const
    {
        if (!value.is_array() || value.size() != N)
            refuse({key}, "\"" + key + "\" must be a list of " + std::to_string(N) + " texts");
        std::array<std::string, N> labels;
        for (size_t i = 0; i < N; i++)
            labels[i] = stringAt(value[i], {key}, "each entry of \"" + key + "\"");
        return labels;
    }

    // Builds the entry of one slot from either form: a plain text is the file name alone, and an
    // object may set every field.
    SlotEntry slotAt(const json& value, const std::string& slot) const
    {
        const std::string where = "\"files\" entry \"" + slot + "\": ";
        const JsonKeyPath at{"files", slot};
        // Extends the slot's path by one key, giving for example files, conf1_min, unit.
        auto key = [&at](const char* name) {
            JsonKeyPath path = at;
            path.emplace_back(name);
            return path;
        };
        SlotEntry entry;
        if (value.is_string())
        {
            entry.file = stringAt(value, at, where + "the file name");
            // An empty name is refused in this short form, where the name is all the entry says.
            if (entry.file.empty())
                refuse(at, where + "the file name is empty");
            return entry;
        }
        if (!value.is_object())
            refuse(at, where + "must be a file name or an object with " + slotKeysText);
        onlyKeys(value, {"file", "format", "column", "unit", "measured", "binned", "label"}, at, where);
        // Each key is tested with contains first, because operator[] on a const JSON object must
        // not be given a key it lacks.
        if (value.contains("file"))
            entry.file = stringAt(value["file"], key("file"), where + "\"file\"");
        if (value.contains("format"))
        {
            SpectrumFormat format{};
            // The name is translated into a local first, so the optional is set only after a known
            // name was found.
            if (!formatFromName(stringAt(value["format"], key("format"), where + "\"format\""), format))
                refuse(key("format"), where + "\"format\" must be \"fixed\", \"class\", \"camb\" or \"table\"");
            entry.format = format;
        }
        if (value.contains("column"))
            entry.column = stringAt(value["column"], key("column"), where + "\"column\"");
        if (value.contains("unit"))
        {
            SpectrumUnit unit{};
            if (!unitFromName(stringAt(value["unit"], key("unit"), where + "\"unit\""), unit))
                refuse(key("unit"), where + "\"unit\" must be \"uK2\", \"K2\" or \"dimensionless\"");
            entry.unit = unit;
        }
        if (value.contains("measured"))
            entry.measured = flagAt(value["measured"], key("measured"), where + "\"measured\"");
        if (value.contains("binned"))
            entry.binned = flagAt(value["binned"], key("binned"), where + "\"binned\"");
        if (value.contains("label"))
        {
            // An empty one would leave the slot unnamed where its grid names it.
            entry.label = stringAt(value["label"], key("label"), where + "\"label\"");
            if (entry.label.empty())
                refuse(key("label"), where + "\"label\" is empty");
        }
        return entry;
    }

private:
    JsonKeyLines lines_;
};

int lineOfByte(const std::string& text, size_t byte)
{
    const size_t end = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// Where a text the JSON reader refused stops being readable. A number too
// large for a double is no grammar fault, so the library's exception for it
// carries no position; reading the text again event by event finds it.
class FaultPosition : public nlohmann::json_sax<json>
{
public:
    size_t byte = 0;

    // This handler and those after it ignore their values and return true, which tells the library
    // to read on to the fault.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        // The position also counts from 1, and the caller takes one off. Returning false ends the
        // reading.
        byte = position;
        return false;
    }
};
} // namespace

// Slots run configuration by configuration with the variants inside: model 4 gives 4 / 3 + 1 = 2
// and 4 % 3 = 1, so conf2_med. `model` must lie in 0 to modelCount - 1, as a negative one would
// index before the array.
std::string slotName(int model)
{
    static const char* const variants[engine::variantCount] = {"min", "med", "max"};
    return "conf" + std::to_string(model / engine::variantCount + 1) + "_" + variants[model % engine::variantCount];
}

Manifest parseManifest(const std::string& text)
{
    json root;
    try
    {
        root = json::parse(text);
    }
    catch (const json::parse_error& error)
    {
        // The library counts from 1 the byte where it stopped.
        const size_t byte = error.byte > 0 ? error.byte - 1 : 0;
        throw ManifestError(lineOfByte(text, byte), "not valid JSON");
    }
    catch (const json::out_of_range&)
    {
        // The handler gets the fault through its parse_error event instead of an exception, so
        // this second pass returns normally.
        FaultPosition fault;
        json::sax_parse(text, &fault);
        throw ManifestError(lineOfByte(text, fault.byte > 0 ? fault.byte - 1 : 0),
                            "a number too large to be read");
    }
    // Made only after the parse succeeded, so the scan for key positions runs on valid JSON.
    const ManifestReader reader(text);
    // The type comes first, since the lookups by key below need an object.
    if (!root.is_object())
        reader.refuse({}, "the manifest must be a JSON object");
    reader.onlyKeys(root, {"name", "T_cmb", "configurations", "variants", "closest_to_our_universe", "files"}, {}, "");

    Manifest manifest;
    if (root.contains("name"))
        manifest.name = reader.stringAt(root["name"], {"name"}, "\"name\"");
    if (root.contains("T_cmb"))
    {
        const json& t = root["T_cmb"];
        // Takes values above 0 and up to 1000, both whole and fractional numbers. is_number stands
        // first because get<double> throws on a text or a list.
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() <= 0.0 || t.get<double>() > 1e3)
            reader.refuse({"T_cmb"}, "\"T_cmb\" must be a temperature in kelvin, above 0 (for example 2.7255)");
        manifest.tCmb = t.get<double>();
    }
    if (root.contains("configurations"))
        manifest.configurations = reader.labelsAt<engine::configurationCount>(root["configurations"], "configurations");
    if (root.contains("variants"))
        manifest.variants = reader.labelsAt<engine::variantCount>(root["variants"], "variants");
    if (root.contains("closest_to_our_universe"))
    {
        const json& closest = root["closest_to_our_universe"];
        // A value that is not a text skips the loop and leaves closestModel at -1, so the test
        // below refuses it together with unknown names. For "conf4_med" the loop sets 10.
        for (int m = 0; m < engine::modelCount && closest.is_string(); m++)
            if (closest.get<std::string>() == slotName(m))
                manifest.closestModel = m;
        if (manifest.closestModel < 0)
            reader.refuse({"closest_to_our_universe"},
                          "\"closest_to_our_universe\" must be a slot name, conf1_min .. conf5_max");
    }
    if (root.contains("files"))
    {
        const json& files = root["files"];
        if (!files.is_object())
            reader.refuse({"files"}, "\"files\" must be an object from slot names (conf1_min .. conf5_max) to files");
        std::set<std::string> slots;
        for (int m = 0; m < engine::modelCount; m++)
            slots.insert(slotName(m));
        // With stray slot names refused first, the loop below can look up just the known slots and
        // still overlook nothing.
        reader.onlyKeys(files, slots, {"files"}, "\"files\": ");
        for (int m = 0; m < engine::modelCount; m++)
            if (files.contains(slotName(m)))
                manifest.slots[static_cast<size_t>(m)] = reader.slotAt(files[slotName(m)], slotName(m));
    }
    return manifest;
}

Manifest readManifest(const std::filesystem::path& folder)
{
    const auto path = folder / manifestName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return {};
    return readManifest(openForReading(path));
}

Manifest readManifest(const OpenedFile& opened)
{
    const FileBytes file = readFileBytes(opened, manifestByteLimit);
    if (!file.problem.empty())
        throw ManifestError(0, "cannot read it: " + file.problem);
    // Stands before the parse, because a text cut at the limit would be reported as invalid JSON
    // instead of as too large. A file of exactly the limit still passes.
    if (file.truncated)
        throw ManifestError(0, "larger than 1 MiB; a manifest is a few lines");
    return parseManifest(file.bytes);
}
} // namespace skyhum::data
