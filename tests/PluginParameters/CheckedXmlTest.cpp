// Outside XML reaches the parser only as valid UTF-8: states, settings files and raw text.

#include "FixtureProcessor.h"
#include "TestSupport.h"

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    /** Bytes in a heap block of exactly their size, so a read past the end is caught by the sanitizer. */
    juce::MemoryBlock bytesOf (const std::string& text)
    {
        // The block copies the characters only, without a terminating zero.
        return juce::MemoryBlock (text.data(), text.size());
    }

    /** A block laid out as copyXmlToBinary lays it out, around arbitrary bytes. */
    juce::MemoryBlock stateBlockAround (const std::string& text, int declaredLength)
    {
        juce::MemoryOutputStream out;
        // The same leading int and length int as JUCE's state layout, then the raw bytes. The
        // declared length may differ from the bytes actually present.
        out.writeInt (0x21324356);
        out.writeInt (declaredLength);
        out.write (text.data(), text.size());
        return out.getMemoryBlock();
    }

    struct Utf8Case
    {
        const char* what;
        std::string text;
    };

    // Each text must be refused both by the validity check and by parseUtf8.
    const std::vector<Utf8Case> brokenTexts {
        { "a stray continuation byte in a quoted value", "<Tessaroon recBars=\"9\"><Click file=\"a\x80z\"/></Tessaroon>" },
        { "a lead byte followed by a quote", "<Tessaroon recBars=\"9\"><Click file=\"a\xC3\"/></Tessaroon>" },
        { "a four-byte lead with two continuations in a value", "<Tessaroon recBars=\"9\"><Click file=\"\xF0\x9F\x8E\"/></Tessaroon>" },
        { "a code point above U+10FFFF", "<Tessaroon recBars=\"9\"><Click file=\"\xF4\x90\x80\x80\"/></Tessaroon>" },
        { "a two-byte sequence cut short at the end", "<Tessaroon recBars=\"9\"/>\xC3" },
        { "a three-byte sequence cut short at the end", "<Tessaroon recBars=\"9\"/>\xE2\x82" },
        { "a value cut short inside a sequence", "<Tessaroon recBars=\"9\" bpm=\"\xE2\x82" },
    };

    // Valid multi-byte sequences of two and four bytes inside an attribute value.
    const std::string validText = "<Tessaroon recBars=\"9\"><Click file=\"Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB8\"/></Tessaroon>";
}

TEST (CheckedXml, refusesBrokenUtf8AndParsesValidText)
{
    for (const auto& broken : brokenTexts)
    {
        const auto bytes = bytesOf (broken.text);
        EXPECT_FALSE (CheckedXml::isValidUtf8 (bytes.getData(), bytes.getSize())) << broken.what;
        EXPECT_EQ (CheckedXml::parseUtf8 (bytes.getData(), bytes.getSize()), nullptr) << broken.what;
    }

    const auto bytes = bytesOf (validText);
    const auto xml = CheckedXml::parseUtf8 (bytes.getData(), bytes.getSize());
    ASSERT_NE (xml, nullptr);
    // The attribute must round-trip to the same string JUCE decodes from those bytes.
    EXPECT_EQ (xml->getChildByName ("Click")->getStringAttribute ("file"),
               juce::String::fromUTF8 ("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB8"));
}

TEST (CheckedXml, refusesDocumentTypeDeclarationsWhoseEntitiesWouldNeverEnd)
{
    // Any declaration is refused before parsing, including a bare ENTITY outside a DOCTYPE and
    // lower-case spellings.
    const char* const texts[] {
        // an entity that names itself: JUCE's expansion recursed until the stack ran out
        "<!DOCTYPE t [<!ENTITY a \"&a;\">]><Tessaroon bpm=\"&a;\"/>",
        // nested entities, each ten of the one before
        "<!doctype t [<!entity a \"xxxxxxxxxx\"><!entity b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><Tessaroon bpm=\"&b;\"/>",
        "<!ENTITY a \"1\"><Tessaroon bpm=\"&a;\"/>",
    };

    for (const auto* text : texts)
    {
        const auto bytes = bytesOf (text);
        EXPECT_EQ (CheckedXml::parseUtf8 (bytes.getData(), bytes.getSize()), nullptr) << text;
    }

    // The standard entities of plain XML still read.
    const auto bytes = bytesOf ("<Tessaroon file=\"a &amp; b &lt;c&gt; &#65;\"/>");
    const auto xml = CheckedXml::parseUtf8 (bytes.getData(), bytes.getSize());
    ASSERT_NE (xml, nullptr);
    // Named entities and a numeric character reference still resolve: &#65; becomes A.
    EXPECT_EQ (xml->getStringAttribute ("file"), "a & b <c> A");
}

TEST (CheckedXml, statesWithBrokenUtf8AreIgnoredLikeForeignOnes)
{
    for (const auto& broken : brokenTexts)
    {
        FixtureProcessor p;
        HostRecorder host (p);
        const auto block = stateBlockAround (broken.text, static_cast<int> (broken.text.size()));

        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // recBars keeps its default of 4. Nothing reaches the host and nothing is logged.
        EXPECT_EQ (p.recBars, 4) << broken.what;
        EXPECT_TRUE (host.events.empty()) << broken.what;
        EXPECT_TRUE (p.log.empty()) << broken.what << ": no bulk change ran";
    }

    FixtureProcessor p;
    const auto block = stateBlockAround (validText, static_cast<int> (validText.size()));
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (p.recBars, 9);
    EXPECT_EQ (p.click.file, juce::String::fromUTF8 ("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB8"));
}

TEST (CheckedXml, aStateBlockIsReadNoFurtherThanItsBytes)
{
    // The declared length claims more than the host handed over: only the bytes there count.
    const auto block = stateBlockAround ("<Tessaroon recBars=\"7\"/>", 1 << 20);
    // The declared 1 << 20 = 1048576 bytes exceeds the block. Parsing uses the bytes actually
    // present and still reads recBars 7.
    FixtureProcessor p;
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (p.recBars, 7);

    // A declared length of zero or less refuses the whole block, so recBars stays at 4.
    for (const int declared : { 0, -5 })
    {
        const auto refused = stateBlockAround ("<Tessaroon recBars=\"7\"/>", declared);
        FixtureProcessor q;
        q.setStateInformation (refused.getData(), static_cast<int> (refused.getSize()));
        EXPECT_EQ (q.recBars, 4) << declared;
    }
}

TEST (CheckedXml, settingsFilesWithBrokenUtf8StageNothing)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("settings.xml");

    for (const auto& broken : brokenTexts)
    {
        ASSERT_TRUE (file.replaceWithData (broken.text.data(), broken.text.size()));
        FixtureProcessor p;
        EXPECT_FALSE (p.loadFromFile (file, XmlMode::preset)) << broken.what;
        // Applying after a failed load must leave the defaults, because nothing was staged.
        p.applyLoadedValuesSilently (true);
        EXPECT_EQ (p.recBars, 4) << broken.what;
    }

    ASSERT_TRUE (file.replaceWithData (validText.data(), validText.size()));
    FixtureProcessor p;
    ASSERT_TRUE (p.loadFromFile (file, XmlMode::preset));
    p.applyLoadedValuesSilently (true);
    EXPECT_EQ (p.recBars, 9);
}

TEST (CheckedXml, theStateBlockIsWrittenByteForByteAsJuceWrapsIt)
{
    juce::XmlElement root ("Tessaroon");
    // Quotes, angle brackets, an ampersand, a newline and a tab all exercise escaping, and the
    // next attribute is 6 × 400000 = 2400000 characters.
    root.setAttribute ("file", juce::String::fromUTF8 ("Gr\xC3\xBC\xC3\x9F \"&<take>'\n\t"));
    root.setAttribute ("content", juce::String::repeatedString ("AbC+/9", 400000));
    root.createNewChildElement ("Click")->setAttribute ("mute", "1");
    root.createNewChildElement ("MidiControls");
    root.addTextElement ("between");

    juce::MemoryBlock ours, theirs;
    CheckedXml::writeStateBlock (root, ours);
    juce::AudioProcessor::copyXmlToBinary (root, theirs);
    // Compared byte for byte with JUCE's own block for the same element.
    EXPECT_EQ (ours, theirs);

    // Escapes beyond the estimate only make the block grow.
    juce::XmlElement escapes ("Tessaroon");
    // 4000 characters, every one of which needs escaping.
    escapes.setAttribute ("text", juce::String::repeatedString ("<&>\"", 1000));
    CheckedXml::writeStateBlock (escapes, ours);
    juce::AudioProcessor::copyXmlToBinary (escapes, theirs);
    EXPECT_EQ (ours, theirs);
}
