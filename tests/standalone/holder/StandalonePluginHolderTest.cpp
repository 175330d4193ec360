// The plug-in holder: which audio device it opens and at what rate, what "WindowSettings.xml"
// brings back and what it keeps, and a program that runs on without any audio device.

#include "holder/FakeAudioDevice.h"

#include <standalone/holder/StandalonePluginHolder.h>
#include <standalone/holder/WindowSettingsFile.h>

#include <FileSizeLimit.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::Host;
using standalone::StandalonePluginHolder;
using PluginParameters::MidiControl;
using P = MyPluginProcessor;
namespace WindowSettingsFile = standalone::WindowSettingsFile;

namespace
{
    FakeAudioDevice* openDevice (StandalonePluginHolder& holder)
    {
        // Null when no device is open or when the open device is not a FakeAudioDevice.
        return dynamic_cast<FakeAudioDevice*> (holder.getDeviceManager().getCurrentAudioDevice());
    }

    std::unique_ptr<juce::XmlElement> savedDocument()
    {
        // Parses the file the holder saves its window settings to; null when that file is missing
        // or is not XML.
        return juce::parseXML (WindowSettingsFile::location());
    }

    void writeSettings (const juce::String& text)
    {
        const auto file = WindowSettingsFile::location();
        // The folder is made first, so the write does not depend on the folder already existing.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    /** One block's MIDI through the Host's MIDI learn, under the callback lock as the device's
        player holds it; returns what passes on. */
    juce::MidiBuffer runMidi (Host& host, std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;

        for (const auto& message : messages)
            midi.addEvent (message, 0);

        // The callback lock is held as the device's player holds it while calling the Host, so
        // processMidiControls runs under the same conditions.
        const juce::ScopedLock sl (host.getCallbackLock());
        host.processMidiControls (midi);
        // Messages the Host acts on are taken out of midi; what is returned is what passes on, as
        // the later checks rely on.
        return midi;
    }

    /** Learns a binding for param from message as the MIDI-learn panel does, and keeps it as
        its OK does. */
    void learn (Host& host, PluginParameters::ParamGroup& group, int paramIndex, const juce::MidiMessage& message)
    {
        auto* learning = new MidiControl (group.getParam (paramIndex));
        host.setLearningMidiControl (learning);
        // The Host fills the learning control from this block's message.
        runMidi (host, { message });
        // The group keeps a copy of what was learnt, as the panel's OK would.
        group.addMidiControl (new MidiControl (*learning));
        learning->finished = true;
        // An empty block after finished is set lets the Host see that learning is over.
        runMidi (host, {});
    }

    void expectDefaultWindow (Host& host)
    {
        // Host::unplaced for both coordinates and 840 x 634 are what a holder without usable
        // settings starts with.
        EXPECT_EQ (host.windowX, Host::unplaced);
        EXPECT_EQ (host.windowY, Host::unplaced);
        EXPECT_EQ (host.windowWidth, 840);
        EXPECT_EQ (host.windowHeight, 634);
    }
}

TEST (HolderDevice, aFirstStartOpensTheDefaultDeviceAt44100)
{
    StandalonePluginHolder holder (oneFakeCard());

    // With one card and no saved settings the holder opens that card at 44100, with both stereo
    // inputs and both stereo outputs active.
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

    // A JACK type that lists a device counts as an answering server; an empty list leaves ALSA as
    // the choice.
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
        // Saving while only ALSA is on offer writes an ALSA set-up, which the next holder must
        // keep even though JACK now lists a device.
        holder.saveWindowSettings();
    }

    StandalonePluginHolder holder (fakeDeviceTypes ({ { "ALSA", { "Card" } }, { "JACK", { "system" } } }));
    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDeviceType(), "ALSA");
}

TEST (HolderDevice, withoutAnyDeviceTheProgramRunsOnWithTheMessage)
{
    StandalonePluginHolder holder (fakeDeviceTypes ({ { "ALSA", {} }, { "JACK", {} } }));

    // With both types empty nothing opens, and the holder keeps a message for the musician instead
    // of failing.
    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (holder.getDeviceProblem(),
               "No audio device could be opened. Start a JACK server or connect an audio interface, then choose it "
               "under \"Audio Setup\".");

    // Starting audio, saving and stopping audio must all work with no device.
    holder.startAudio();
    holder.saveWindowSettings();
    const auto saved = savedDocument();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("DEVICESETUP"), nullptr) << "no set-up without a device";
    holder.stopAudio();
}

TEST (HolderDevice, theNoDeviceMessageCarriesJucesError)
{
    // JUCE's error text goes after a colon, in place of the full stop that ends the message
    // without one.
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
    // The device already has a callback, so runBlocks succeeds, but the Host is not attached yet,
    // so these two blocks do not move its transport.
    ASSERT_TRUE (device->runBlocks (2)) << "blocks that do not reach the Host";

    holder.startAudio();
    EXPECT_EQ (holder.getPlayer().getCurrentProcessor(), &host);
    ASSERT_TRUE (device->runBlocks (3));
    const auto position = host.getTransport().getPosition();
    ASSERT_TRUE (position.hasValue());
    // Only the three blocks after startAudio count: the position is taken at the third block's
    // start, 2 x 256 = 512 samples.
    EXPECT_EQ (position->getTimeInSamples(), 2 * FakeAudioDevice::blockSize) << "the third block's start";
    EXPECT_EQ (host.getSampleRate(), 44100.0);

    holder.stopAudio();
    EXPECT_EQ (holder.getPlayer().getCurrentProcessor(), nullptr);
    // stopAudio both detaches the Host from the player and closes the device.
    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDevice(), nullptr) << "the device is closed";
}

//==============================================================================
TEST (HolderWindowSettings, theWindowAndTheDeviceComeBack)
{
    {
        StandalonePluginHolder holder (oneFakeCard());
        auto& host = holder.getHost();
        // Values other than the defaults, so they are written and must come back.
        host.windowX = 100;
        host.windowY = 120;
        host.windowWidth = 900;
        host.windowHeight = 700;

        // Another rate than the preferred one, as if chosen under "Audio Setup".
        auto setup = holder.getDeviceManager().getAudioDeviceSetup();
        setup.sampleRate = 48000.0;
        // setAudioDeviceSetup returns an empty string on success.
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
    // The root holds the device set-up and nothing else: no element carries the plug-in's own
    // values.
    EXPECT_EQ (saved->getNumChildElements(), 1) << "nothing of the plug-in";

    // A fresh holder reads the file back while it is being constructed.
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
    // Only windowX and windowY differ from the defaults, so only those two attributes are written.
    // Reading windowY with a fallback of 1 proves that 0 was really stored.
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

    // valid is a usable document. In the oversized case its closing tag comes only after a comment
    // that pushes the file past 1 MiB, so size alone must make it rejected.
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

        // Every case leaves the window, the plug-in's recBars and bpm, and the device rate at
        // their defaults.
        expectDefaultWindow (holder.getHost());
        // The plug-in's values are never taken from this file, even under the right root.
        EXPECT_EQ (holder.getHost().getPlugin().recBars, 1);
        EXPECT_EQ (holder.getHost().getPlugin().bpm, 120.0);
        ASSERT_NE (openDevice (holder), nullptr);
        EXPECT_EQ (openDevice (holder)->getCurrentSampleRate(), 44100.0);
    }
}

TEST (HolderWindowSettings, aSavedDeviceThatIsGoneFallsBackToTheDefault)
{
    // The saved device is unknown to the type, so the holder opens the default card without
    // reporting a problem, while the window value in the same file still applies.
    writeSettings (R"(<TessaroonStandalone windowX="10">)"
                   R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Unplugged" audioInputDeviceName="Unplugged" audioDeviceRate="48000"/>)"
                   "</TessaroonStandalone>");
    StandalonePluginHolder holder (oneFakeCard());

    ASSERT_NE (openDevice (holder), nullptr);
    EXPECT_EQ (openDevice (holder)->getName(), "Card");
    EXPECT_TRUE (holder.getDeviceProblem().isEmpty());
    EXPECT_EQ (holder.getHost().windowX, 10);
}

//==============================================================================
TEST (ProgramSettingsFiles, aSaveCutShortIsReportedAndThePreviousFileStaysByteForByte)
{
    struct Case
    {
        const char* file;
        // Gives the file a case writes, for this holder.
        std::function<juce::File (StandalonePluginHolder&)> location;
        /** Makes the settings of a first save (1) or of the next one (2), which writes more. */
        std::function<void (StandalonePluginHolder&, int)> settings;
        // Writes the case's file and returns its result.
        std::function<juce::Result (StandalonePluginHolder&)> save;
    };

    const auto windowSettings = [] (StandalonePluginHolder&) { return WindowSettingsFile::location(); };
    const auto saveWindow = [] (StandalonePluginHolder& holder) { return holder.saveWindowSettings(); };

    const Case cases[] {
        { "DefaultSettings.xml", [] (StandalonePluginHolder& holder) { return holder.getHost().getPlugin().defaultSettingsFile(); },
          [] (StandalonePluginHolder& holder, int version)
          {
              auto& plugin = holder.getHost().getPlugin();
              plugin.recBars = 4 * version;
              plugin.fileName = juce::String::repeatedString ("groove", 40 * version);
          },
          [] (StandalonePluginHolder& holder) { return holder.getHost().getPlugin().saveDefaultSettings(); } },
        { "WindowSettings.xml", windowSettings,
          [] (StandalonePluginHolder& holder, int version)
          {
              auto& host = holder.getHost();
              host.windowX = 100 * version;
              // As only changed window values are written, the first version leaves windowY out
              // and the second adds it, so the second file is larger.
              host.windowY = version == 1 ? Host::unplaced : 1200;
              host.windowWidth = 900 + version;
          },
          saveWindow },
        { "the program's bindings in WindowSettings.xml", windowSettings,
          [] (StandalonePluginHolder& holder, int version)
          {
              auto& host = holder.getHost();
              auto& plugin = host.getPlugin();
              // The second version learns new bindings on top of the first's, with other note and
              // controller numbers, so more is written.
              learn (host, plugin, P::recBars4Index, juce::MidiMessage::noteOn (1, 60 + version, 0.8f));
              learn (host, *plugin.click, Click::muteIndex, juce::MidiMessage::controllerEvent (5, 7 + version, 127));
          },
          saveWindow },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);

        // Processors are made in the child only: the test process must have no thread of theirs
        // when it forks.
        const auto ended = runInChildProcess ([&]
        {
            StandalonePluginHolder holder (oneFakeCard());
            auto& plugin = holder.getHost().getPlugin();
            const auto file = c.location (holder);

            c.settings (holder, 1);
            ASSERT_TRUE (c.save (holder).wasOk());
            // before holds the bytes of the smaller first save, next those of the larger second
            // one.
            const auto before = bytesOf (file);

            c.settings (holder, 2);
            ASSERT_TRUE (c.save (holder).wasOk());
            const auto next = bytesOf (file);
            // next must be larger than before, so some limits lie between the two sizes.
            ASSERT_GT (next.getSize(), before.getSize());

            // cutsOf gets the declaration's length and the full size of next; each cut it yields
            // carries a limit and whether next fits under it.
            const juce::int64 declaration = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").length();

            for (const auto& cut : cutsOf (declaration, static_cast<juce::int64> (next.getSize())))
            {
                SCOPED_TRACE (cut.where);
                // Each cut starts from the first version on disk, so a failed save can be compared
                // with it byte for byte.
                ASSERT_TRUE (file.replaceWithData (before.getData(), before.getSize()));
                const auto notices = plugin.getLatestNoticeNumber();

                // The size limit applies only around this save and is lifted at once, so the
                // checks below can read and write freely.
                limitFileSize (cut.limit);
                const auto saved = c.save (holder);
                limitFileSize (std::numeric_limits<juce::int64>::max());

                // Neither a save that fits nor one that is cut short may leave a file with _temp
                // in its name.
                EXPECT_FALSE (filesBelow (file.getParentDirectory()).contains ("_temp")) << "no temporary file is left";

                // When next fits under the limit, the save must succeed and write exactly next.
                if (cut.fits)
                {
                    EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
                    EXPECT_EQ (bytesOf (file), next);
                    continue;
                }

                EXPECT_TRUE (saved.failed());
                EXPECT_TRUE (saved.getErrorMessage().contains (fileTooLarge)) << saved.getErrorMessage();
                EXPECT_EQ (bytesOf (file), before) << "the previous file, byte for byte";
                // A failed save also raises a new notice that names the file.
                EXPECT_GT (plugin.getLatestNoticeNumber(), notices);
                EXPECT_TRUE (plugin.getLatestNotice().text.contains ("could not be saved to " + file.getFullPathName()))
                    << plugin.getLatestNotice().text;
            }
        });
        EXPECT_EQ (ended, 0);
    }
}

TEST (HolderWindowSettings, aBindingLearntInTheProgramSurvivesAQuit)
{
    {
        StandalonePluginHolder holder (oneFakeCard());
        auto& host = holder.getHost();
        auto& plugin = host.getPlugin();
        // Two groups learn: a note on the plug-in's recMute and a controller on the click's mute.
        learn (host, plugin, P::recMuteIndex, juce::MidiMessage::noteOn (1, 60, 0.8f));
        learn (host, *plugin.click, Click::muteIndex, juce::MidiMessage::controllerEvent (5, 7, 127));
        // The click's binding belongs to plugin.click, so the plug-in's own list holds only the
        // note.
        ASSERT_EQ (plugin.midiControls.size(), 1);

        // "Save as default", then the quit.
        ASSERT_TRUE (plugin.saveDefaultSettings().wasOk());
        ASSERT_TRUE (holder.saveWindowSettings().wasOk());
    }

    const auto defaults = juce::parseXML (P::settingsFolder (P::Deployment::program).getChildFile ("DefaultSettings.xml"));
    ASSERT_NE (defaults, nullptr);
    const auto* defaultBindings = defaults->getChildByName ("MidiControls");
    ASSERT_NE (defaultBindings, nullptr);
    // Saving as default does not carry the bindings; they are kept in WindowSettings.xml.
    EXPECT_EQ (defaultBindings->getNumChildElements(), 0) << "the defaults stay without bindings";

    const auto saved = savedDocument();
    ASSERT_NE (saved, nullptr);
    const auto* pluginElement = saved->getChildByName ("Tessaroon");
    ASSERT_NE (pluginElement, nullptr);
    // The plug-in element in the window settings holds its bindings but no attribute values.
    EXPECT_EQ (pluginElement->getNumAttributes(), 0) << "no value of the plug-in";

    StandalonePluginHolder holder (oneFakeCard());
    auto& host = holder.getHost();
    auto& plugin = host.getPlugin();
    ASSERT_EQ (plugin.midiControls.size(), 1);
    ASSERT_EQ (plugin.click->midiControls.size(), 1);

    const auto& note = *plugin.midiControls.getFirst();
    EXPECT_EQ (note.param, plugin.getParam (P::recMuteIndex));
    EXPECT_TRUE (note.isNote);
    // A learnt note is kept as a toggle, so each note-on flips recMute rather than setting it.
    EXPECT_TRUE (note.toggle);
    EXPECT_EQ (note.number, 60);
    EXPECT_EQ (note.channel, 1);

    // They act as before the quit: the note flips recMute, the controller mutes the click, and
    // neither passes on.
    const bool recMuteBefore = plugin.recMute;
    EXPECT_TRUE (runMidi (host, { juce::MidiMessage::noteOn (1, 60, 0.8f) }).isEmpty());
    EXPECT_NE (plugin.recMute, recMuteBefore);
    EXPECT_TRUE (runMidi (host, { juce::MidiMessage::controllerEvent (5, 7, 127) }).isEmpty());
    EXPECT_TRUE (plugin.click->mute);
    // The same controller on channel 6 is not bound, so it passes through untouched.
    EXPECT_FALSE (runMidi (host, { juce::MidiMessage::controllerEvent (6, 7, 127) }).isEmpty()) << "channel 5 only";
}
