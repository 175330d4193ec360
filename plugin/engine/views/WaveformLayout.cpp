/*
 * Pure geometry for the waveform views: both functions keep the top 15 % of the height free.
 */
#include "engine/views/WaveformLayout.h"

#include <cmath>

namespace tessaroon
{

namespace WaveformLayout
{

juce::Rectangle<int> waveformArea (juce::Rectangle<int> bounds)
{
    const auto height = bounds.getHeight();
    // For example, height 50 gives 7.5, which nearbyint rounds to 8 in the default to-nearest-even
    // mode.
    const auto top = std::min (height, static_cast<int> (std::nearbyint (0.15 * height)));
    return bounds.withTrimmedTop (top);
}

juce::Rectangle<float> cursorBounds (double playPosition, double start, double end, int width, int height)
{
    // A zero or reversed range puts the cursor at the left edge. For example, position 3 in a
    // range of 2 to 6 gives 0.25.
    const auto fraction = end > start ? static_cast<float> ((playPosition - start) / (end - start)) : 0.0f;
    return { fraction * static_cast<float> (width) - 0.75f, 0.15f * static_cast<float> (height), 1.5f,
             0.85f * static_cast<float> (height) - 1.0f };
}

} // namespace WaveformLayout

} // namespace tessaroon
