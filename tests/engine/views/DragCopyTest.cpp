#include <engine/views/DragCopy.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

/** What a JUCE program on the other end of an X11 drop makes of one line of the text/uri-list
    (juce_linux_X11_DragAndDrop.cpp); file managers decode the URI the same way. */
juce::String receivedPath (const juce::String& uriListLine)
{
    return juce::URL::removeEscapeChars (uriListLine.replace ("+", "%2B").replace ("file://", {}, true));
}

TEST (DragCopy, dragItemIsAFileUriThatDecodesToTheCopysPath)
{
    struct Case
    {
        const char* path;
        const char* uri;
    };

    const Case cases[] {
        { "/tmp/Drop Here/loop(1)-120.wav", "file:///tmp/Drop%20Here/loop(1)-120.wav" },
        { "/tmp/100% take/a%20b.wav", "file:///tmp/100%25%20take/a%2520b.wav" },
        { "/tmp/bass+keys/x.wav", "file:///tmp/bass%2Bkeys/x.wav" },
        { "/tmp/K\xc3\xa4se/t.wav", "file:///tmp/K%C3%A4se/t.wav" },
    };

    for (const auto& c : cases)
    {
        const juce::File file (juce::String::fromUTF8 (c.path));
        const auto item = dragItemFor (file);
        EXPECT_EQ (item, c.uri) << c.path;
        EXPECT_EQ (receivedPath (item), file.getFullPathName()) << c.path;
    }
}

} // namespace
} // namespace tessaroon
