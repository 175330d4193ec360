#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Locale-independent number text for XML attributes: exact round trips for doubles. */
namespace PluginParameters::XmlNumbers
{

/** Shortest general form with 20 significant digits ("120", "0.5", "0.050000000000000002776"). */
juce::String fromDouble (double value);

/** Decimal text of a 64-bit integer. */
juce::String fromInt64 (std::int64_t value);

/** Reads a real number; text that is not a finite number reads as 0. */
double toDouble (const juce::String& text);

/** Reads a decimal integer, saturating at the 64-bit limits; text that is not a number reads as 0. */
std::int64_t toInt64 (const juce::String& text);

/** Reads a decimal integer as a 32-bit value, saturating at its limits. */
int toInt32 (const juce::String& text);

/** Reads a Boolean as JUCE does: true when the first non-blank character is 1, t, T, y or Y. */
bool toBool (const juce::String& text);

} // namespace PluginParameters::XmlNumbers
