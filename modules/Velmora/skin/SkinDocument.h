#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading a skin document, which is outside input: every check runs before JUCE's recursive
    parsers see the text, and a refused skin costs one logger line and builds nothing.
    Pure functions apart from the logger; any thread. */
namespace zan
{

/** The deepest element nesting a skin may have. */
inline constexpr int maxSkinDepth = 256;

/** True when the text opens more than maxDepth elements inside each other. Comments, CDATA,
    processing instructions and the document type declaration are skipped as an XML parser
    skips them; quoted attribute values may hold ">". */
bool isNestedDeeperThan (const juce::String& text, int maxDepth);

/** Parses skin text: nesting and entity declarations are checked first (a self-referencing
    entity would make JUCE's parser recurse without end), then the XML and its root element.
    Null after logging "Skin: ..." when any of that fails. */
std::unique_ptr<juce::XmlElement> parseSkinText (const juce::String& text);

/** Reads and parses a skin file; null without a message when it cannot be read, otherwise as
    parseSkinText. */
std::unique_ptr<juce::XmlElement> parseSkinFile (const juce::File& file);

/** The template every drawable is built on: a copy of the root without its direct "g" children. */
std::unique_ptr<juce::XmlElement> makeSkinTemplate (const juce::XmlElement& root);

/** Cuts the references JUCE's drawing code would follow without end: the link of every "use"
    that points at another "use" is taken off, and everything inside a "clipPath" is given
    clip-path "none" (a clip path whose content clips itself by it recursed for ever). */
void cutReferenceLoops (juce::XmlElement& root);

} // namespace zan
