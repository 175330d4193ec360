/*
 * Turns the raw ids that drawing programs write into the text a skin's author typed, and splits a
 * decoded widget id into its name and lower-cased type; each function only reads its argument and
 * returns new text.
 */
#include "Velmora/skin/SkinIds.h"

namespace zan
{

juce::String decodeId (const juce::String& rawId)
{
    // The escapes are replaced before the suffix test, so "a;b_x3B_" becomes "a;b;", which no
    // longer ends in "_" and is not mistaken for a numbered duplicate.
    const auto text = rawId.replace ("_x2C_", ",").replace ("_x3B_", ";").replace ("_x23_", "#");

    if (text.endsWithChar ('_'))
    {
        const auto withoutLast = text.dropLastCharacters (1);
        const auto suffixStart = withoutLast.lastIndexOfChar ('_');
        const auto suffix = withoutLast.substring (suffixStart + 1);

        // For "Gain;dial_2_", withoutLast is "Gain;dial_2" and the suffix "2" is dropped, giving
        // "Gain;dial"; an id made only of digits and a trailing "_" gives empty text.
        if (suffix.containsOnly ("0123456789"))
            return suffixStart < 0 ? juce::String() : withoutLast.substring (0, suffixStart);
    }

    return text.replaceCharacter ('_', ' ');
}

std::optional<WidgetId> parseWidgetId (const juce::String& decodedId)
{
    if (! decodedId.containsChar (';'))
        return std::nullopt;

    // For "Gain;Dial;x" the name is "Gain" and the type "dial"; "Gain;" gives an empty type.
    const auto afterName = decodedId.fromFirstOccurrenceOf (";", false, false);
    return WidgetId { decodedId.upToFirstOccurrenceOf (";", false, false),
                      afterName.upToFirstOccurrenceOf (";", false, false).toLowerCase() };
}

juce::String styleTextAfter (const juce::String& decodedId, const juce::String& marker)
{
    return decodedId.fromFirstOccurrenceOf (marker, false, false);
}

} // namespace zan
