/*
 * Finds the plug-in's own XML block inside the state a host keeps, whichever host format holds it.
 * candidateBlocks gathers texts that may be base64, and storedPluginXml tries each in turn,
 * returning the first that decodes to XML. storedEditorSize reads the size attributes from that
 * XML.
 */
#include "StoredState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessaroon::test
{

namespace
{
    /** The texts in the host's state that may be a plug-in block in JUCE's base64. */
    juce::StringArray candidateBlocks (const juce::MemoryBlock& hostState)
    {
        juce::StringArray texts;

        // The state is read as JUCE's binary XML first; only each top-level child's text becomes a
        // candidate.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        {
            for (const auto* child : xml->getChildIterator())
                texts.add (child->getAllSubText().trim());

            return texts;
        }

        // Turtle: the quoted literals.
        texts.addTokens (hostState.toString(), "\"", {});
        return texts;
    }

    // Depth first, the element before its children; the first match wins.
    const juce::XmlElement* findElementWith (const juce::XmlElement& element, const juce::String& attribute)
    {
        if (element.hasAttribute (attribute))
            return &element;

        for (const auto* child : element.getChildIterator())
            if (const auto* found = findElementWith (*child, attribute))
                return found;

        return nullptr;
    }
} // namespace

std::unique_ptr<juce::XmlElement> storedPluginXml (const juce::MemoryBlock& hostState)
{
    for (const auto& text : candidateBlocks (hostState))
    {
        juce::MemoryBlock block;

        // A text that fails to decode is skipped rather than ending the search.
        if (! block.fromBase64Encoding (text))
            continue;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize())))
            return xml;
    }

    return nullptr;
}

std::optional<juce::Point<int>> storedEditorSize (const juce::MemoryBlock& hostState)
{
    const auto xml = storedPluginXml (hostState);
    const auto* element = xml != nullptr ? findElementWith (*xml, "lastUIWidth") : nullptr;

    // A width without a height gives nothing, not a partial size.
    if (element == nullptr || ! element->hasAttribute ("lastUIHeight"))
        return std::nullopt;

    return juce::Point<int> (element->getIntAttribute ("lastUIWidth"), element->getIntAttribute ("lastUIHeight"));
}

} // namespace tessaroon::test
