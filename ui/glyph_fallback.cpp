// Finding a face for characters the panel's typeface lacks, through
// fontconfig, which knows every installed face's characters. GUI thread only.
#include "glyph_fallback.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>

namespace
{
struct PatternFree
{
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetFree
{
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using CharSet = std::unique_ptr<FcCharSet, CharSetFree>;

// The installed face fontconfig gives for `family`, asked to hold `needed`
// when that is not null.
Pattern bestMatch(const juce::String& family, const FcCharSet* needed)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toRawUTF8()));
    if (needed != nullptr)
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, const_cast<FcCharSet*>(needed));
    // Both substitutions must run before FcFontMatch: they apply the configuration's rules and
    // fill in defaults for what the pattern leaves open. Null stands for the current
    // configuration.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// The characters of a family's face, looked up once per family.
const FcCharSet* charactersOf(const juce::String& family)
{
    static std::map<juce::String, CharSet> known;
    auto found = known.find(family);
    if (found == known.end())
    {
        FcCharSet* characters = nullptr;
        const Pattern match = bestMatch(family, nullptr);
        // FcPatternGetCharSet hands out a set that belongs to the match, which is destroyed at the
        // end of this block, so a copy is kept. A failed lookup is stored as null and is not tried
        // again.
        if (match != nullptr && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &characters) == FcResultMatch)
            found = known.emplace(family, CharSet(FcCharSetCopy(characters))).first;
        else
            found = known.emplace(family, CharSet()).first;
    }
    // Entries are never erased, so the pointer stays valid.
    return found->second.get();
}
} // namespace

juce::Font fontWithGlyphsFor(const juce::Font& font, const juce::String& text)
{
    const juce::String family = font.getTypefacePtr() != nullptr ? font.getTypefacePtr()->getName() : juce::String();
    const FcCharSet* const has = charactersOf(family);
    // Without a known character set nothing can be judged missing, so the font stays.
    if (has == nullptr)
        return font;
    CharSet missing(FcCharSetCreate());
    // Blanks and control characters need no glyph. For "w₀ = -1" in a face that lacks just the
    // subscript zero, only that character is collected.
    for (const juce::juce_wchar c : text)
        if (c > ' ' && !FcCharSetHasChar(has, static_cast<FcChar32>(c)))
            FcCharSetAddChar(missing.get(), static_cast<FcChar32>(c));
    if (FcCharSetCount(missing.get()) == 0)
        return font;

    const Pattern match = bestMatch(family, missing.get());
    FcChar8* fallback = nullptr;
    FcCharSet* characters = nullptr;
    // fontconfig returns its nearest match even when that lacks some of the characters asked for,
    // hence the subset test. Both pointers belong to the match and are not freed here.
    if (match == nullptr || FcPatternGetString(match.get(), FC_FAMILY, 0, &fallback) != FcResultMatch ||
        FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &characters) != FcResultMatch ||
        !FcCharSetIsSubset(missing.get(), characters))
        return font;
    juce::Font withGlyphs(font);
    withGlyphs.setTypefaceName(juce::String::fromUTF8(reinterpret_cast<const char*>(fallback)));
    return withGlyphs;
}
