/*
 * Converts numbers to and from XML attribute text with std::to_chars and std::from_chars, which
 * ignore the locale. Reading trims blanks and a leading '+'. Malformed text reads as 0, and
 * integers that overflow read as the nearest limit.
 */
#include "XmlNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace PluginParameters::XmlNumbers
{

namespace
{
    /** The text without blanks around it and without a leading '+', which from_chars rejects. */
    std::string numberText (const juce::String& text)
    {
        auto trimmed = text.trim().toStdString();

        if (! trimmed.empty() && trimmed.front() == '+')
            trimmed.erase (0, 1);

        return trimmed;
    }
}

juce::String fromDouble (double value)
{
    std::array<char, 64> buffer {};
    // 64 characters hold any 20-digit general form, including its sign, point and exponent.
    // to_chars writes no terminator, so the length is taken from result.ptr.
    const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, 20);
    return juce::String (buffer.data(), static_cast<size_t> (result.ptr - buffer.data()));
}

juce::String fromInt64 (std::int64_t value)
{
    return juce::String (static_cast<juce::int64> (value));
}

double toDouble (const juce::String& text)
{
    const auto s = numberText (text);
    double value = 0.0;
    const auto result = std::from_chars (s.data(), s.data() + s.size(), value);

    // Only the leading number is read, so "1.5abc" gives 1.5. Infinities, NaN and out-of-range
    // text give 0.
    if (result.ec != std::errc() || ! std::isfinite (value))
        return 0.0;

    return value;
}

std::int64_t toInt64 (const juce::String& text)
{
    const auto s = numberText (text);
    std::int64_t value = 0;
    const auto result = std::from_chars (s.data(), s.data() + s.size(), value);

    // Overflow takes its sign from the text: "-99999999999999999999" gives the minimum.
    if (result.ec == std::errc::result_out_of_range)
        return (! s.empty() && s.front() == '-') ? std::numeric_limits<std::int64_t>::min()
                                                 : std::numeric_limits<std::int64_t>::max();

    return result.ec == std::errc() ? value : 0;
}

int toInt32 (const juce::String& text)
{
    const auto value = toInt64 (text);
    // "3000000000" reads as 2147483647.
    return static_cast<int> (std::clamp<std::int64_t> (value,
                                                       std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
}

bool toBool (const juce::String& text)
{
    // Empty or all-blank text yields the character 0 here, which reads as false.
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

} // namespace PluginParameters::XmlNumbers
