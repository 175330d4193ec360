#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessaroon
{

/** Where the waveform views draw. Pure functions; any thread. */
namespace WaveformLayout
{

/** The area a waveform is drawn in: the view less its top 15 % (to the nearest pixel). */
juce::Rectangle<int> waveformArea (juce::Rectangle<int> bounds);

/** The play-position mark of a player view of width × height showing start .. end seconds: a bar
    1.5 pixels wide centred on the position, below the top 15 %. */
juce::Rectangle<float> cursorBounds (double playPosition, double start, double end, int width, int height);

} // namespace WaveformLayout

} // namespace tessaroon
