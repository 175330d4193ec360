#include "CheckedXml.h"

#include "CheckedFileOutput.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace PluginParameters::CheckedXml
{

namespace
{
    /** The tag juce::AudioProcessor::copyXmlToBinary puts in front of the text, and its header size. */
    constexpr juce::uint32 stateBlockMagic = 0x21324356;
    constexpr int stateHeaderBytes = 8;

    /** About the bytes of the element's single-line text: names, values and markup. */
    size_t estimatedTextBytes (const juce::XmlElement& element)
    {
        if (element.isTextElement())
            return element.getText().getNumBytesAsUTF8();

        size_t bytes = 2 * element.getTagName().getNumBytesAsUTF8() + 8;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            bytes += element.getAttributeName (i).getNumBytesAsUTF8() + element.getAttributeValue (i).getNumBytesAsUTF8() + 4;

        for (const auto* child : element.getChildIterator())
            bytes += estimatedTextBytes (*child);

        return bytes;
    }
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

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (numBytes));

    // JUCE expands entities from a document type declaration recursively and without limit: one
    // that names itself never returns, nested ones grow exponentially. No file of ours has one.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return juce::parseXML (text);
}

FileDocument readFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return { nullptr, juce::Result::fail ("cannot read " + path + ": " + juce::String (std::strerror (errno))) };

    if (! S_ISREG (info.st_mode))
        return { nullptr, juce::Result::fail (path + " is not a regular file") };

    if (info.st_size > maxBytes)
        return { nullptr, juce::Result::fail (path + " holds " + juce::String (static_cast<juce::int64> (info.st_size))
                                              + " bytes, more than " + juce::String (maxBytes)) };

    juce::FileInputStream input (file);
    juce::MemoryBlock bytes;

    if (input.failedToOpen())
        return { nullptr, juce::Result::fail ("cannot read " + path + ": " + input.getStatus().getErrorMessage()) };

    input.readIntoMemoryBlock (bytes);

    if (auto xml = parseUtf8 (bytes.getData(), bytes.getSize()))
        return { std::move (xml), juce::Result::ok() };

    return { nullptr, juce::Result::fail (path + " is not a readable XML document") };
}

juce::Result writeFile (const juce::XmlElement& xml, const juce::XmlElement::TextFormat& format, const juce::File& target)
{
    return writeFileReplacing (target, [&] (juce::OutputStream& output)
    {
        xml.writeTo (output, format);
        return juce::Result::ok();
    });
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

void writeStateBlock (const juce::XmlElement& xml, juce::MemoryBlock& destData)
{
    {
        juce::MemoryOutputStream out (destData, false);
        // Escaped characters may still need more; the stream then grows as usual.
        out.preallocate (stateHeaderBytes + estimatedTextBytes (xml) + 64);
        out.writeInt (static_cast<int> (stateBlockMagic));
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    // The text's length without its terminating zero, where copyXmlToBinary puts it.
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (destData.getSize() - stateHeaderBytes - 1));
    std::memcpy (juce::addBytesToPointer (destData.getData(), 4), &length, sizeof (length));
}

} // namespace PluginParameters::CheckedXml
