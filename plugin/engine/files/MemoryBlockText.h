#pragma once

#include <juce_core/juce_core.h>

/** JUCE's MemoryBlock text form ("<size>.<base-64 characters>"), read with checks: the text comes
    from the plug-in state and the default settings, which are outside input. */
namespace tessaroon
{

/** Decodes text made by juce::MemoryBlock::toBase64Encoding. Refuses (returns false, leaves
    `result` empty) text whose declared size does not match its length or exceeds maxBytes, so a
    forged size can never make it allocate more than the limit. [any thread] */
bool decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& result, size_t maxBytes);

} // namespace tessaroon
