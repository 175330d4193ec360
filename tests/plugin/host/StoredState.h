#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace tessaroon::test
{

/** The editor size the plug-in stored, read from the state a host keeps for it: JUCE's VST3
    host keeps XML with the component's state in base64; its LV2 host keeps lilv's Turtle with
    the plug-in's block as a base64 string. Either way the plug-in's own block is the XML of its
    parameters; nothing if no block in the state holds the size. */
std::optional<juce::Point<int>> storedEditorSize (const juce::MemoryBlock& hostState);

/** The plug-in's own block as XML, read from the state a host keeps for it as storedEditorSize
    reads it; nothing if the state holds no such block. */
std::unique_ptr<juce::XmlElement> storedPluginXml (const juce::MemoryBlock& hostState);

} // namespace tessaroon::test
