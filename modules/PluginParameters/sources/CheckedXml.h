#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The state block's wrapping, checked writes of settings files, and parsing of XML that comes
    from outside (the host's state, settings and preset files, skins) with its bytes checked
    first: JUCE's parser must only ever see valid UTF-8, because on a broken multi-byte sequence
    it reads past the end of its text. */
namespace PluginParameters::CheckedXml
{

/** True when the bytes are valid UTF-8 up to numBytes or to a first zero byte: no stray
    continuation byte, no sequence cut short (also at the end), no code point above U+10FFFF.
    Pure; any thread. */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** Parses UTF-8 XML text; null when the bytes are not valid UTF-8, are not XML, carry a
    document type declaration (entities), or are more than a juce::String can hold. [any thread] */
std::unique_ptr<juce::XmlElement> parseUtf8 (const void* data, size_t numBytes);

/** A document read from a file, or why there is none. */
struct FileDocument
{
    std::unique_ptr<juce::XmlElement> xml; ///< null unless result is ok
    juce::Result result = juce::Result::ok();
};

/** Reads and parses a whole file when it is a regular file of at most maxBytes (a FIFO would
    block the reader); the reason, naming the file, when it is none, cannot be read or
    parseUtf8 refuses it. [any thread] */
FileDocument readFile (const juce::File& file, juce::int64 maxBytes);

/** Writes xml as a document in format to target, whole or not at all: every byte checked on
    disk before it replaces target (writeFileReplacing), so a full disk leaves the previous file
    as it was. The OS reason on failure. [message, job; never audio] */
juce::Result writeFile (const juce::XmlElement& xml, const juce::XmlElement::TextFormat& format, const juce::File& target);

/** Unwraps a block made by juce::AudioProcessor::copyXmlToBinary (a magic number, the text's
    length, the UTF-8 text) and parses it; null for any other block. [any thread] */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** Writes xml into destData in the layout of juce::AudioProcessor::copyXmlToBinary, byte for
    byte, with the block sized from the tree first: growing it as the text is written would copy
    a state carrying megabytes of attribute text over and over. [any thread] */
void writeStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData);

} // namespace PluginParameters::CheckedXml
