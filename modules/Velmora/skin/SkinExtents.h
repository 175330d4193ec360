#pragma once

#include <juce_core/juce_core.h>

/** Keeping a skin's numbers within reach: JUCE converts drawing bounds to integers while it builds
    a drawable, so a coordinate, stroke or transform that carries a drawing far enough out would
    overflow inside the framework before any bounds could be checked. Pure; any thread. */
namespace zan
{

/** How far from the origin a skin's drawing may reach, in document units. */
inline constexpr double maxSkinExtent = 100000.0;

/** The largest magnitude of the numbers in text, skipping "#" colours and numbers that are part
    of a name ("DSEG14"); infinity for a number that is not finite. */
double largestNumberIn (const juce::String& text);

/** Removes every element whose numbers, carried through the transforms and view boxes of the
    elements around it, could reach beyond maxSkinExtent, and every "style" sheet holding such a
    number. Conservative: it bounds, it does not draw. */
void dropOutOfReachElements (juce::XmlElement& root);

} // namespace zan
