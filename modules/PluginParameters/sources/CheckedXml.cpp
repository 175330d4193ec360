#include "CheckedXml.h"

#include <limits>

namespace PluginParameters::CheckedXml
{

namespace
{
    /** The tag juce::AudioProcessor::copyXmlToBinary puts in front of the text, and its header size. */
    constexpr juce::uint32 stateBlockMagic = 0x21324356;
    constexpr int stateHeaderBytes = 8;
}

bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    if (numBytes > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), static_cast<int> (numBytes));
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const void* data, size_t numBytes)
{
    if (data == nullptr || ! isValidUtf8 (data, numBytes))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (numBytes)));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return nullptr;

    return parseUtf8 (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderBytes || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return nullptr;

    // The declared length is only believed up to the bytes actually there.
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    if (declared <= 0)
        return nullptr;

    return parseUtf8 (juce::addBytesToPointer (data, stateHeaderBytes),
                      static_cast<size_t> (juce::jmin (declared, sizeInBytes - stateHeaderBytes)));
}

} // namespace PluginParameters::CheckedXml
