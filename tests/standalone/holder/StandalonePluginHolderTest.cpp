// The plug-in holder: which audio device it opens and at what rate, what "WindowSettings.xml"
// brings back and what it keeps, and a program that runs on without any audio device.

#include "holder/FakeAudioDevice.h"

#include <standalone/holder/StandalonePluginHolder.h>
#include <standalone/holder/WindowSettingsFile.h>

#include <gtest/gtest.h>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::Host;
using standalone::StandalonePluginHolder;
namespace WindowSettingsFile = standalone::WindowSettingsFile;

namespace
{
    FakeAudioDevice* openDevice (StandalonePluginHolder& holder)
    {
        return dynamic_cast<FakeAudioDevice*> (holder.getDeviceManager().getCurrentAudioDevice());
    }

    std::unique_ptr<juce::XmlElement> savedDocument()
    {
        return juce::parseXML (WindowSettingsFile::location());
    }

    void writeSettings (const juce::String& text)
    {
        const auto file = WindowSettingsFile::location();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    void expectDefaultWindow (Host& host)
    {
        EXPECT_EQ (host.windowX, Host::unplaced);
        EXPECT_EQ (host.windowY, Host::unplaced);
        EXPECT_EQ (host.windowWidth, 840);
        EXPECT_EQ (host.windowHeight, 634);
    }
}

TEST (HolderDevice, aFirstStartOpensTheDefaultDeviceAt44100)
{
    StandalonePluginHolder holder (oneFakeCard());

    auto* device = openDevice (holder);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Card");
    EXPECT_EQ (device->getCurrentSampleRate(), 44100.0) << "the device's own default is 48000";
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_TRUE (holder.getDeviceProblem().isEmpty());
    expectDefaultWindow (holder.getHost());
}

TEST (HolderDevice, aFirstStartPrefersJackWhenAServerAnswers)
{
    struct Case
    {
        const char* description;
        juce::StringArray jackDevices;
        const char* expectedType;
    };

    const Case cases[] {
        { "a server answers", { "system" }, "JACK" },
        { "no server answers", {}, "ALSA" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        StandalonePluginHolder holder (fakeDeviceTypes ({ { "ALSA", { "Card" } }, { "JACK", c.jackDevices } }));

        ASSERT_NE (openDevice (holder), nullptr);
        EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDeviceType(), c.expectedType);
    }
}

TEST (HolderDevice, aSavedSetUpWinsOverARunningJackServer)
{
    {
        StandalonePluginHolder holder (oneFakeCard());
        holder.saveWindowSettings();
    }

    StandalonePluginHolder holder (fakeDeviceTypes ({ { "ALSA", { "Card" } }, { "JACK", { "system" } } }));
    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDeviceType(), "ALSA");
}

TEST (HolderDevice, withoutAnyDeviceTheProgramRunsOnWithTheMessage)
{
    StandalonePluginHolder holder (fakeDeviceTypes ({ { "ALSA", {} }, { "JACK", {} } }));

    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (holder.getDeviceProblem(),
               "No audio device could be opened. Start a JACK server or connect an audio interface, then choose it "
               "under \"Audio Setup\".");

    holder.startAudio();
    holder.saveWindowSettings();
    const auto saved = savedDocument();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("DEVICESETUP"), nullptr) << "no set-up without a device";
    holder.stopAudio();
}

TEST (HolderDevice, theNoDeviceMessageCarriesJucesError)
{
    EXPECT_EQ (StandalonePluginHolder::noDeviceMessage ("Couldn't open device"),
               "No audio device could be opened: Couldn't open device. Start a JACK server or connect an audio "
               "interface, then choose it under \"Audio Setup\".");
}

TEST (HolderDevice, theDeviceRunsTheHostOnlyBetweenStartAndStop)
{
    StandalonePluginHolder holder (oneFakeCard());
    auto* device = openDevice (holder);
    ASSERT_NE (device, nullptr);
    auto& host = holder.getHost();
    host.getTransport().requestPlaying (true);
    ASSERT_TRUE (device->runBlocks (2)) << "blocks that do not reach the Host";

    holder.startAudio();
    EXPECT_EQ (holder.getPlayer().getCurrentProcessor(), &host);
    ASSERT_TRUE (device->runBlocks (3));
    const auto position = host.getTransport().getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getTimeInSamples(), 2 * FakeAudioDevice::blockSize) << "the third block's start";
    EXPECT_EQ (host.getSampleRate(), 44100.0);

    holder.stopAudio();
    EXPECT_EQ (holder.getPlayer().getCurrentProcessor(), nullptr);
    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDevice(), nullptr) << "the device is closed";
}

//==============================================================================
TEST (HolderWindowSettings, theWindowAndTheDeviceComeBack)
{
    {
        StandalonePluginHolder holder (oneFakeCard());
        auto& host = holder.getHost();
        host.windowX = 100;
        host.windowY = 120;
        host.windowWidth = 900;
        host.windowHeight = 700;

        // Another rate than the preferred one, as if chosen under "Audio Setup".
        auto setup = holder.getDeviceManager().getAudioDeviceSetup();
        setup.sampleRate = 48000.0;
        ASSERT_TRUE (holder.getDeviceManager().setAudioDeviceSetup (setup, true).isEmpty());
        holder.saveWindowSettings();
    }

    const auto text = WindowSettingsFile::location().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));

    const auto saved = savedDocument();
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("TessaroonStandalone"));
    const auto* device = saved->getChildByName ("DEVICESETUP");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("deviceType"), "ALSA");
    EXPECT_EQ (device->getDoubleAttribute ("audioDeviceRate"), 48000.0);
    EXPECT_EQ (saved->getNumChildElements(), 1) << "nothing of the plug-in";

    StandalonePluginHolder holder (oneFakeCard());
    auto& host = holder.getHost();
    EXPECT_EQ (host.windowX, 100);
    EXPECT_EQ (host.windowY, 120);
    EXPECT_EQ (host.windowWidth, 900);
    EXPECT_EQ (host.windowHeight, 700);
    ASSERT_NE (openDevice (holder), nullptr);
    EXPECT_EQ (openDevice (holder)->getCurrentSampleRate(), 48000.0);
}

TEST (HolderWindowSettings, onlyTheChangedWindowValuesAreWritten)
{
    {
        StandalonePluginHolder holder (oneFakeCard());
        holder.getHost().windowX = -40;
        holder.getHost().windowY = 0;
        holder.saveWindowSettings();
    }

    const auto saved = savedDocument();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumAttributes(), 2);
    EXPECT_EQ (saved->getIntAttribute ("windowX"), -40);
    EXPECT_EQ (saved->getIntAttribute ("windowY", 1), 0);
}

TEST (HolderWindowSettings, filesItCannotUseGiveTheDefaults)
{
    struct Case
    {
        const char* description;
        juce::String text;
    };

    const auto valid = juce::String (R"(<TessaroonStandalone windowX="10" windowWidth="500">)")
                     + R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Card" audioInputDeviceName="Card" audioDeviceRate="48000"/>)";
    const Case cases[] {
        { "a foreign root", R"(<Tessaroon windowX="10" windowWidth="500"/>)" },
        { "garbage", "\x01\x02 not xml <<<" },
        { "an empty file", "" },
        { "over 1 MiB", valid + "<!--" + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "--></TessaroonStandalone>" },
        { "the plug-in's attributes", R"(<TessaroonStandalone recBars="7" bpm="99"><Tessaroon recBars="7" bpm="99"/></TessaroonStandalone>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        writeSettings (c.text);
        StandalonePluginHolder holder (oneFakeCard());

        expectDefaultWindow (holder.getHost());
        EXPECT_EQ (holder.getHost().getPlugin().recBars, 1);
        EXPECT_EQ (holder.getHost().getPlugin().bpm, 120.0);
        ASSERT_NE (openDevice (holder), nullptr);
        EXPECT_EQ (openDevice (holder)->getCurrentSampleRate(), 44100.0);
    }
}

TEST (HolderWindowSettings, aSavedDeviceThatIsGoneFallsBackToTheDefault)
{
    writeSettings (R"(<TessaroonStandalone windowX="10">)"
                   R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Unplugged" audioInputDeviceName="Unplugged" audioDeviceRate="48000"/>)"
                   "</TessaroonStandalone>");
    StandalonePluginHolder holder (oneFakeCard());

    ASSERT_NE (openDevice (holder), nullptr);
    EXPECT_EQ (openDevice (holder)->getName(), "Card");
    EXPECT_TRUE (holder.getDeviceProblem().isEmpty());
    EXPECT_EQ (holder.getHost().windowX, 10);
}
