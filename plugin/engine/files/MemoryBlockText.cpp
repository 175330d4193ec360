/*
 * Checks a "<size>.<base-64>" text before decoding it, so a forged size is refused before anything
 * is allocated.
 */
#include "engine/files/MemoryBlockText.h"

namespace tessaroon
{

bool decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& result, size_t maxBytes)
{
    result.reset();

    const int dot = text.indexOfChar ('.');

    // At most 12 digits, so the declared size fits a uint64 without overflow.
    if (dot <= 0 || ! text.substring (0, dot).containsOnly ("0123456789") || dot > 12)
        return false;

    const auto declared = static_cast<juce::uint64> (text.substring (0, dot).getLargeIntValue());
    // For example, 4 declared bytes need (32 + 5) / 6 = 6 characters after the dot.
    const auto numChars = static_cast<juce::uint64> (text.length() - dot - 1);

    // Each character carries 6 bits: the encoder writes exactly ceil(8 * size / 6) of them.
    if (declared > maxBytes || numChars != (declared * 8 + 5) / 6)
        return false;

    if (! result.fromBase64Encoding (text))
    {
        result.reset();
        return false;
    }

    // Still false if the decoded size differs from the declared one.
    return result.getSize() == declared;
}

} // namespace tessaroon
