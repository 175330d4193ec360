#include "LoopFixtures.h"

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

using P = MyPluginProcessor;

namespace
{
    juce::File documents (const juce::String& path)
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (path);
    }

    juce::MemoryBlock stateOf (P& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    }

    void restore (P& processor, const juce::XmlElement& xml)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    /** A prepared processor playing a one-bar ramp loop loaded from <Documents>/music/loop.wav. */
    struct WithLoop
    {
        WithLoop()
        {
            processor.prepareToPlay (48000.0, 480);
            loadInto (processor, source, 1);
        }

        P processor { true };
        juce::File source = writeAudio (documents ("music/loop.wav"), makeAudio (2, 96000, ramp), 48000.0);
    };
}

TEST (PlayerState, embedsThePlayersFileBelowTheThreshold)
{
    struct Case
    {
        juce::int64 bytes;
        long long thresholdKb;
        bool embedded;
    };

    // The default threshold, 4520 KB, is 4,628,480 bytes; a file must lie strictly below it.
    const Case cases[] { { 4628479, 4520, true }, { 4628480, 4520, false }, { 100, 0, false } };

    for (const auto& c : cases)
    {
        WithLoop w;
        w.processor.savePlayerThreshold = c.thresholdKb;
        const auto slotFile = w.processor.playerFile (w.processor.currentPlayer);
        juce::MemoryBlock bytes (static_cast<size_t> (c.bytes), true);
        ASSERT_TRUE (slotFile.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto xml = xmlOf (stateOf (w.processor));
        ASSERT_NE (xml, nullptr);
        const auto content = xml->getStringAttribute ("playerFileContent");
        EXPECT_EQ (content.isNotEmpty(), c.embedded) << c.bytes;

        if (c.embedded)
        {
            juce::MemoryBlock decoded;
            EXPECT_TRUE (decoded.fromBase64Encoding (content));
            EXPECT_EQ (decoded, bytes);
        }
    }
}

TEST (PlayerState, theLoopComesBackWithoutItsSourceFile)
{
    juce::MemoryBlock state;
    std::vector<float> original;

    {
        WithLoop w;
        state = stateOf (w.processor);
        EXPECT_EQ (xmlOf (state)->getStringAttribute ("playerFileName"), w.source.getFullPathName());
        w.source.deleteFile();
    }

    P fresh (true);
    BlockDriver driver (fresh, 48000.0, 480);
    fresh.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_EQ (fresh.getPlayerFileName(), juce::String());
    EXPECT_EQ (fresh.playBars, 1);

    driver.head.play (0.0);
    const auto played = collectLoop (driver, fresh, 96000 + 480);
    EXPECT_EQ (played[1000], ramp (1000));
    EXPECT_EQ (played[95999], ramp (95999));
    EXPECT_EQ (played[96000], 0.0f);
}

TEST (PlayerState, aStateRestoredBeforePrepareToPlayLoadsOnceTheRateIsKnown)
{
    juce::MemoryBlock state;

    {
        WithLoop w;
        state = stateOf (w.processor);
    }

    // The VST3 wrapper's order: the state first, the rate afterwards.
    P restored (true);
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.loopPlayback.getPlayer (restored.currentPlayer), nullptr);

    restored.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (drainJobs (restored));
    const auto* player = restored.loopPlayback.getPlayer (restored.currentPlayer);
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getTotalLength(), 96000);
    EXPECT_EQ (restored.getPlayerFileName(), documents ("music/loop.wav").getFullPathName());
}

TEST (PlayerState, forgedOrMissingAudioLeavesThePlayerAlone)
{
    WithLoop w;
    const auto good = xmlOf (stateOf (w.processor));
    ASSERT_NE (good, nullptr);

    struct Case
    {
        const char* what;
        const char* name;
        const char* content;
    };

    const auto missing = documents ("gone.wav").getFullPathName();
    const Case cases[] {
        { "a negative size", "", "-1.abcd" },
        { "a size far beyond the text", "", "2000000000.abcd" },
        { "text that is no audio", "", "4.AAAAAA" },
        { "no text and a missing file", missing.toRawUTF8(), "" },
        { "a relative name", "music/loop.wav", "" },
    };

    for (const auto& c : cases)
    {
        P target (true);
        target.prepareToPlay (48000.0, 480);
        loadInto (target, w.source, 1);
        ASSERT_NE (target.loopPlayback.getPlayer (target.currentPlayer), nullptr);
        const int slot = target.currentPlayer;

        auto forged = *good;
        forged.setAttribute ("playerFileName", c.name);
        forged.setAttribute ("playerFileContent", c.content);
        restore (target, forged);

        EXPECT_EQ (target.currentPlayer, slot) << c.what;
        EXPECT_NE (target.loopPlayback.getPlayer (slot), nullptr) << c.what;
        EXPECT_TRUE (target.playerFile (slot).existsAsFile()) << c.what;
    }
}

TEST (PlayerState, aSaveWithAnEmptyPlayerKeepsTheStoredAudio)
{
    P processor (true);
    processor.prepareToPlay (48000.0, 480);
    processor.setPlayerFileContent ("12.AAAAAAAAAAAAAAAA");
    EXPECT_EQ (xmlOf (stateOf (processor))->getStringAttribute ("playerFileContent"), "12.AAAAAAAAAAAAAAAA");
}

TEST (PlayerState, theDefaultSettingsCarryNoLoop)
{
    WithLoop w;
    w.processor.recBars = 3;
    ASSERT_TRUE (w.processor.saveDefaultSettings());

    const auto file = P::settingsFolder().getChildFile ("DefaultSettings.xml");
    const auto defaults = juce::parseXML (file);
    ASSERT_NE (defaults, nullptr);
    EXPECT_FALSE (defaults->hasAttribute ("playerFileName"));
    EXPECT_FALSE (defaults->hasAttribute ("playerFileContent"));
    EXPECT_EQ (defaults->getIntAttribute ("recBars"), 3);

    const auto state = xmlOf (stateOf (w.processor));
    EXPECT_TRUE (state->getStringAttribute ("playerFileName").isNotEmpty());
    EXPECT_TRUE (state->getStringAttribute ("playerFileContent").isNotEmpty());
}

} // namespace tessaroon
