/*
 * Finds caret stops and click selections in plain text by copying the string into code points and
 * walking runs of characters that share a predicate. The word-break functions skip blanks and then
 * one run of a single kind, and findWordBreakAfter also takes the blanks after that run.
 * findClickedToken grows a range around an index over token characters, out to the line breaks for
 * three clicks, or over all the text. Every call rebuilds the copy, so positions are code-point
 * indices.
 */
#include "Velmora/text/WordBreaks.h"

#include "Velmora/text/TextSection.h"

namespace zan::WordBreaks
{

namespace
{
    enum class Kind { blank, other, wordCharacter };

    // isBlank is tested first, so a character it accepts counts as a blank even if it is also a
    // letter or digit.
    Kind kindOf (juce::juce_wchar c) noexcept
    {
        if (isBlank (c))
            return Kind::blank;

        return juce::CharacterFunctions::isLetterOrDigit (c) ? Kind::wordCharacter : Kind::other;
    }

    bool isTokenCharacter (juce::juce_wchar c) noexcept
    {
        // Any code point above 128 joins a clicked token, whatever its category.
        return juce::CharacterFunctions::isLetterOrDigit (c) || c > 128;
    }

    bool isLineBreak (juce::juce_wchar c) noexcept { return c == '\r' || c == '\n'; }

    /** The text as code points, so indices are characters. */
    std::u32string codePoints (const juce::String& text)
    {
        std::u32string result;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            result.push_back ((char32_t) *p);

        return result;
    }

    template <typename Predicate>
    int skipForward (const std::u32string& t, int i, Predicate&& matches)
    {
        while (i < (int) t.size() && matches ((juce::juce_wchar) t[(size_t) i]))
            ++i;

        return i;
    }

    template <typename Predicate>
    int skipBackward (const std::u32string& t, int i, Predicate&& matches)
    {
        while (i > 0 && matches ((juce::juce_wchar) t[(size_t) i - 1]))
            --i;

        return i;
    }
} // namespace

int findWordBreakBefore (const juce::String& text, int position)
{
    const auto t = codePoints (text);
    // The position is clamped to the text, so -5 acts as 0. Example: in "ab.cd  " from 7, the two
    // blanks take i to 5, then the letters take it to 3.
    auto i = skipBackward (t, juce::jlimit (0, (int) t.size(), position), isBlank);

    if (i > 0)
    {
        const auto kind = kindOf ((juce::juce_wchar) t[(size_t) i - 1]);
        i = skipBackward (t, i, [kind] (juce::juce_wchar c) { return kindOf (c) == kind; });
    }

    return i;
}

int findWordBreakAfter (const juce::String& text, int position)
{
    const auto t = codePoints (text);
    auto i = skipForward (t, juce::jlimit (0, (int) t.size(), position), isBlank);

    if (i < (int) t.size())
    {
        const auto kind = kindOf ((juce::juce_wchar) t[(size_t) i]);
        i = skipForward (t, i, [kind] (juce::juce_wchar c) { return kindOf (c) == kind; });
    }

    // Example: in "ab  cd" from 0, the letters take i to 2 and the trailing blanks to 4.
    return skipForward (t, i, isBlank);
}

juce::Range<int> findClickedToken (const juce::String& text, int index, int numberOfClicks)
{
    const auto t = codePoints (text);

    if (numberOfClicks >= 4)
        return { 0, (int) t.size() };

    // end is found before start, so an index on a non-token character selects the token that ends
    // there: "ab cd" at 2 gives {0, 2}. One or two clicks both get this range.
    auto end = skipForward (t, juce::jlimit (0, (int) t.size(), index), isTokenCharacter);
    auto start = skipBackward (t, end, isTokenCharacter);

    if (numberOfClicks == 3)
    {
        // The line excludes its line-break characters on both sides.
        end = skipForward (t, end, [] (juce::juce_wchar c) { return ! isLineBreak (c); });
        start = skipBackward (t, start, [] (juce::juce_wchar c) { return ! isLineBreak (c); });
    }

    return { start, end };
}

} // namespace zan::WordBreaks
