#pragma once

#include <juce_core/juce_core.h>

/** The text of skin element ids: drawing programs write ";", "," and "#" as "_x3B_", "_x2C_" and
    "_x23_", a space as "_", and give a repeated id a suffix "_<digits>_". Pure functions; any thread. */
namespace zan
{

/** The id as the skin's author typed it: the escapes replaced, then either a numeric suffix
    dropped (the text up to the "_" that starts it) or, without one, every "_" made a space. */
juce::String decodeId (const juce::String& rawId);

/** The fields of a decoded widget id "name;type[;...]". */
struct WidgetId
{
    juce::String name; ///< text before the first ";", compared case-sensitively
    juce::String type; ///< text after the first ";" up to the next one, lower-cased
};

/** Splits a decoded id; nullopt when it holds no ";" (a plain group, walked into). */
std::optional<WidgetId> parseWidgetId (const juce::String& decodedId);

/** The style text of a label or container: everything after the first occurrence of marker
    ("label;" or "container;"), searched case-sensitively, so a capitalised type loses it. */
juce::String styleTextAfter (const juce::String& decodedId, const juce::String& marker);

} // namespace zan
