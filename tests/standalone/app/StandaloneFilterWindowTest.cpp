// The program's window on the test display (1600 x 1200): the skinned editor below the
// "Audio Setup" button, where the window opens and what it remembers, what starting does with
// the file the program was given or handed later, the messages the user sees, and a clean
// teardown with the "Audio Settings" dialog open.

#include "holder/FakeAudioDevice.h"

#include "LoopFixtures.h"

#include <standalone/app/PluginStandaloneApplication.h>
#include <standalone/app/StandaloneFilterWindow.h>
#include <standalone/holder/WindowSettingsFile.h>

#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>

#include <PeerEvents.h>
#include <Renders.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::StandaloneFilterWindow;
using standalone::StandalonePluginHolder;
namespace WindowSettingsFile = standalone::WindowSettingsFile;

namespace
{
    // Every window in these tests is built here, with one fake sound card unless types says
    // otherwise. The editor factory is installed first so that the window gets the plugin UI as
    // its editor.
    std::unique_ptr<StandaloneFilterWindow> makeWindow (const juce::String& file = {},
                                                        StandalonePluginHolder::DeviceTypes types = oneFakeCard())
    {
        installEditorFactory();
        return std::make_unique<StandaloneFilterWindow> ("Tessaroon", juce::Colours::black, file, std::move (types));
    }

    void writeSettings (const juce::String& attributes)
    {
        const auto file = WindowSettingsFile::location();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The settings are attributes of one TessaroonStandalone element, for example
        // windowX="100". They are written before a window is made, so the window reads them when
        // it is built.
        ASSERT_TRUE (file.replaceWithText ("<TessaroonStandalone " + attributes + "/>"));
    }

    /** Two seconds of a 48 kHz tone in the documents folder, under a name with spaces. */
    juce::File writeTone()
    {
        documents ({}).createDirectory();
        // 96000 samples at 48000 Hz give the two seconds.
        const auto audio = makeAudio (2, 96000, [] (int i) { return 0.5f * std::sin (static_cast<float> (i) * 0.05f); });
        return writeAudio (documents ("a tone file.wav"), audio, 48000.0);
    }

    MyPluginProcessor& pluginOf (StandaloneFilterWindow& window)
    {
        return window.getHolder().getHost().getPlugin();
    }

    /** The window's message is open in the overlay dialog (which the editor also uses for its
        busy message while a file loads). */
    bool showsAMessage (StandaloneFilterWindow& window)
    {
        const auto& dialog = pluginOf (window).dialog;
        // Because the editor shares this dialog for its busy message, an open dialog is not
        // enough: its content must be the window's message component.
        return dialog.state == PluginParameters::DialogComponent::stateOpen && dialog.getContent() == &window.getMessageText();
    }

    bool messageShown (StandaloneFilterWindow& window, const juce::String& text)
    {
        // Compares the whole text exactly, unlike the prefix check in the start test.
        return showsAMessage (window) && window.getMessageText().label->getText() == text;
    }

    /** The label draws its whole text in the lines it has room for, at full width: nothing cut
        short or squeezed. */
    ::testing::AssertionResult showsAllOfItsText (juce::Label& label)
    {
        auto& look = label.getLookAndFeel();
        const auto font = look.getLabelFont (label);
        // The label's text area is its bounds less the look's border.
        const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
        // As many whole lines as fit the height, but at least one; for example, 40 px with a 14 px
        // font gives 2 lines.
        const int lines = juce::jmax (1, static_cast<int> (area.getHeight() / font.getHeight()));

        juce::GlyphArrangement glyphs;
        // A minimum horizontal scale of 1.0 forbids squeezing, so text that does not fit the lines
        // is cut short instead.
        glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              label.getJustificationType(), lines, 1.0f);
        juce::String drawn;

        // Whitespace is dropped on both sides, because a line break takes the place of a space.
        for (const auto& glyph : glyphs)
            if (! glyph.isWhitespace())
                drawn << juce::String::charToString (glyph.getCharacter());

        // Any ellipsis or missing character makes the two strings differ.
        if (drawn == label.getText().removeCharacters (" \t\n"))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "drawn as \"" << drawn << "\" in " << lines << " lines of "
                                             << area.getWidth() << " px";
    }

    bool waitForLoads (StandaloneFilterWindow& window)
    {
        auto& host = window.getHolder().getHost();
        // Done when the host has no pending loads and the plugin's jobs drain within 1 s; the
        // whole wait is capped at 30 s.
        return pumpUntil ([&] { return host.getPendingLoads() == 0 && drainJobs (host.getPlugin(), 1000); }, 30000);
    }
}

TEST (StandaloneWindow, aFirstStartShowsTheSkinnedEditorCentred)
{
    auto window = makeWindow();

    EXPECT_EQ (window->getName(), "Tessaroon");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isVisible());
    // On the 1600 x 1200 display, an 840 x 634 window is centred at ((1600 - 840) / 2, (1200 -
    // 634) / 2) = (380, 283).
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (380, 283, 840, 634));

    auto* content = window->getStandaloneComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 840, 634));
    auto* editor = dynamic_cast<MyPluginUi*> (window->getPluginEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), content);
    // The editor starts 41 px down, below the Audio Setup button, and fills the rest: 634 - 41 =
    // 593.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 41, 840, 593));
    EXPECT_EQ (pluginOf (*window).getActiveEditor(), editor);
    EXPECT_FALSE (window->isStarted());
    EXPECT_FALSE (window->getHolder().getHost().getTransport().isPlaying()) << "nothing runs before the start";
}

TEST (StandaloneWindow, opensWhereItWasOrCentred)
{
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> expected;
    };

    // A position on the display is kept. A position off it, far right or far left, falls back to
    // the centred default. An oversized width is cut to the display's 1600 while x, y and the
    // default height stay. Oversized width and height fill the display.
    const Case cases[] {
        { R"(windowX="100" windowY="120" windowWidth="900" windowHeight="700")", { 100, 120, 900, 700 } },
        { R"(windowX="5000" windowY="5000")", { 380, 283, 840, 634 } },
        { R"(windowX="-16383" windowY="0")", { 380, 283, 840, 634 } },
        { R"(windowX="0" windowY="100" windowWidth="32767")", { 0, 100, 1600, 634 } },
        { R"(windowWidth="32767" windowHeight="32767")", { 0, 0, 1600, 1200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        writeSettings (c.attributes);
        // The window is destroyed at the end of this statement; the next case's writeSettings
        // overwrites whatever it saved.
        EXPECT_EQ (makeWindow()->getBounds(), c.expected);
    }
}

TEST (StandaloneWindow, itsPositionAndSizeComeBackAfterARestart)
{
    {
        auto window = makeWindow();
        window->setBounds (100, 120, 900, 700);
        // Setting the bounds updates the host's stored values at once, before anything is saved.
        EXPECT_EQ (window->getHolder().getHost().windowX, 100);
        EXPECT_EQ (window->getHolder().getHost().windowHeight, 700);
        // At 900 x 700 the top strip is 46 px rather than 41, and the editor fills the remaining
        // 654.
        EXPECT_EQ (window->getPluginEditor()->getBounds(), juce::Rectangle<int> (0, 46, 900, 654));
    }

    // The file has been written by the time the window is destroyed. It also holds the audio
    // device setup as a DEVICESETUP child.
    const auto saved = juce::parseXML (WindowSettingsFile::location());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("windowX"), 100);
    EXPECT_EQ (saved->getIntAttribute ("windowY"), 120);
    EXPECT_EQ (saved->getIntAttribute ("windowWidth"), 900);
    EXPECT_EQ (saved->getIntAttribute ("windowHeight"), 700);
    EXPECT_NE (saved->getChildByName ("DEVICESETUP"), nullptr);

    EXPECT_EQ (makeWindow()->getBounds(), juce::Rectangle<int> (100, 120, 900, 700));
}

namespace
{
    /** The resize corners inside c that are shown. */
    int shownCorners (juce::Component& c)
    {
        // Counts c itself if it is a visible corner, then adds the count for each child.
        int count = dynamic_cast<juce::ResizableCornerComponent*> (&c) != nullptr && c.isVisible() ? 1 : 0;

        for (auto* child : c.getChildren())
            count += shownCorners (*child);

        return count;
    }
}

TEST (StandaloneWindow, onlyTheWindowsFrameResizesItWithTheEditorInIt)
{
    // The window has a native title bar: its frame, drawn by the window manager, is the one
    // resize corner. Nothing inside the window offers another.
    auto window = makeWindow();
    window->setBounds (50, 50, 1500, 1000);
    auto* editor = window->getPluginEditor();
    auto* content = window->getStandaloneComponent();
    // No visible ResizableCornerComponent anywhere in the window's tree.
    EXPECT_EQ (shownCorners (*window), 0);
    writeRender (*window, juce::File (TESSAROON_RENDER_FOLDER), "sa-corner-1500x1000");

    const auto fits = [&]
    { return editor->getY() > 0 && editor->getBounds() == content->getLocalBounds().withTrimmedTop (editor->getY()); };
    ASSERT_TRUE (fits());

    // Where the editor's own corner was (16 x its scale, some 24 pixels): a drag there resizes
    // nothing.
    const juce::Point<int> corner (window->getWidth(), window->getHeight());

    for (const int inset : { 4, 12, 20 })
    {
        // Each drag starts 4, 12 or 20 px inside the corner and ends 200 x 150 px towards the top
        // left.
        PeerEvents::drag (*window, corner - juce::Point<int> (inset, inset), corner - juce::Point<int> (200, 150));
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (50, 50, 1500, 1000)) << inset;
        EXPECT_TRUE (fits()) << inset << ": " << editor->getBounds().toString();
    }

    // The window manager resizes the window; the editor follows.
    window->setBounds (50, 50, 1300, 850);
    EXPECT_TRUE (fits()) << editor->getBounds().toString();
}

TEST (StandaloneWindow, theAboutLayerShowsTheVersionTheProgramReports)
{
    // The version comes from a fresh application object rather than the window. The wildcard
    // requires at least two dots.
    const juce::String version = standalone::PluginStandaloneApplication().getApplicationVersion();
    EXPECT_TRUE (version.matchesWildcard ("*.*.*", false)) << version;

    auto window = makeWindow();
    // The main component is the editor's first child.
    auto* main = dynamic_cast<MainComponent*> (window->getPluginEditor()->getChildComponent (0));
    ASSERT_NE (main, nullptr);
    main->findButton ("about")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return main->getWidgets().aboutScreen->isShowing(); }, 5000));
    writeRender (*window, juce::File (TESSAROON_RENDER_FOLDER), "sa-about");

    EXPECT_EQ (main->getWidgets().version->getText(), "Version: " + version);
}

TEST (StandaloneWindow, startingPlaysTheFileItWasGivenOrJustRuns)
{
    struct Case
    {
        const char* description;
        std::function<juce::String()> file;
        bool loads;
        const char* message;
    };

    // Nothing is written under this name, so the path names a missing file.
    const auto missing = documents ("gone.wav").getFullPathName();
    const Case cases[] {
        { "no file", [] { return juce::String(); }, false, nullptr },
        { "a tone", [] { return writeTone().getFullPathName(); }, true, nullptr },
        { "a missing file", [&] { return missing; }, false,
          "Tessaroon: Cannot play \"" "%s" "\": no such file." },
        { "a file that is no audio", []
          {
              const auto notes = documents ("notes.wav");
              notes.getParentDirectory().createDirectory();
              notes.replaceWithText ("no audio here");
              return notes.getFullPathName();
          },
          false, "Tessaroon: Cannot play \"%s\": " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto file = c.file();
        // The file is given at construction; nothing loads until startPlaying.
        auto window = makeWindow (file);
        auto& host = window->getHolder().getHost();

        window->startPlaying();
        EXPECT_TRUE (window->isStarted());
        // Once started, the player runs the host as its processor.
        EXPECT_EQ (window->getHolder().getPlayer().getCurrentProcessor(), &host);
        ASSERT_TRUE (waitForLoads (*window));

        // A file that cannot be played leaves the transport stopped under its message.
        const bool refused = file.isNotEmpty() && ! c.loads;
        // No file or a loaded file leaves the transport playing; only a given file that fails to
        // play stops it.
        EXPECT_EQ (host.getTransport().isPlaying(), ! refused);
        // The plugin names the file only if it loaded; otherwise the name is empty.
        EXPECT_EQ (pluginOf (*window).getPlayerFileName(), c.loads ? file : juce::String());

        if (c.message != nullptr)
        {
            ASSERT_TRUE (showsAMessage (*window));
            // The expected prefix is filled in by putting the full path in place of %s.
            EXPECT_TRUE (window->getMessageText().label->getText().startsWith (juce::String (c.message).replace ("%s", file)))
                << window->getMessageText().label->getText();
        }
        else
        {
            EXPECT_FALSE (showsAMessage (*window));
        }
    }
}

TEST (StandaloneWindow, aHandedOverFileWaitsForTheStartThenPlays)
{
    auto window = makeWindow();
    auto& host = window->getHolder().getHost();
    const auto tone = writeTone().getFullPathName();

    window->handleCommandLine (tone);
    // Before the start, a handed-over file is kept rather than loaded.
    EXPECT_EQ (host.getPendingLoads(), 0) << "nothing is loaded before the start";

    window->startPlaying();
    ASSERT_TRUE (waitForLoads (*window));
    EXPECT_EQ (pluginOf (*window).getPlayerFileName(), tone);

    // Started: a missing file is refused with its message and leaves the loop and the transport.
    const auto missing = documents ("gone.wav").getFullPathName();
    window->handleCommandLine (missing);
    // The message quotes the full path.
    EXPECT_TRUE (messageShown (*window, "Tessaroon: Cannot play \"" + missing + "\": no such file."));
    EXPECT_EQ (host.getPendingLoads(), 0);
    // The refused file replaces nothing: the tone stays loaded and playing.
    EXPECT_EQ (pluginOf (*window).getPlayerFileName(), tone);
    EXPECT_TRUE (host.getTransport().isPlaying());

    window->handleCommandLine ({});
    EXPECT_EQ (host.getPendingLoads(), 0) << "an empty hand-over only brings the window to the front";
}

TEST (StandaloneWindow, withoutAnAudioDeviceItSaysSoAndRunsOn)
{
    // Two device types, each with no devices, so no audio device can open.
    auto window = makeWindow ({}, fakeDeviceTypes ({ { "ALSA", {} }, { "JACK", {} } }));

    // The message shows at construction, before any start.
    EXPECT_TRUE (messageShown (*window, StandalonePluginHolder::noDeviceMessage ({})));
    window->startPlaying();
    // The transport runs even with no device.
    EXPECT_TRUE (window->getHolder().getHost().getTransport().isPlaying());
}

TEST (StandaloneWindow, aQuitHidesItKeepsItsSettingsAndSavesTheRunningTake)
{
    auto window = makeWindow();
    // Auto-save is turned on so that ending the run saves the take in progress.
    set (pluginOf (*window), MyPluginProcessor::autoSaveOnStopIndex, true);
    window->setBounds (100, 120, 900, 700);
    window->startPlaying();
    auto* device = dynamic_cast<FakeAudioDevice*> (window->getHolder().getDeviceManager().getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    // 100 blocks are run through the fake device, which stops partway into the first take.
    ASSERT_TRUE (device->runBlocks (100)) << "in the middle of the first take";

    // Waits up to 10 s for the saves to finish.
    EXPECT_EQ (window->endRunForQuit (10000), StandalonePluginHolder::QuitSaves::done);
    EXPECT_FALSE (window->isVisible());
    // After the quit the player has no processor.
    EXPECT_EQ (window->getHolder().getPlayer().getCurrentProcessor(), nullptr) << "the audio stopped";
    const auto saved = juce::parseXML (WindowSettingsFile::location());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("windowX"), 100);

    // Searched recursively under the default output folder; exactly one take must exist.
    const auto takes = MyPluginProcessor::defaultOutputFolder().findChildFiles (juce::File::findFiles, true, "*.wav");
    ASSERT_EQ (takes.size(), 1);
    const auto take = readAudio (takes[0]);
    ASSERT_TRUE (take.has_value());
    // At 120 BPM a beat lasts 0.5 s, so four beats make 2 s, and 2 s x 44100 Hz = 88200 samples.
    EXPECT_EQ (take->audio.getNumSamples(), 88200) << "one bar at 120 BPM and 44.1 kHz";
}

TEST (StandaloneWindow, itsMessagesCanBeReadWhole)
{
    struct Case
    {
        const char* picture;
        std::function<std::unique_ptr<StandaloneFilterWindow>()> open;
    };

    const Case cases[] {
        { "sa-no-device", [] { return makeWindow ({}, fakeDeviceTypes ({ { "ALSA", {} }, { "JACK", {} } })); } },
        { "sa-refused-file", [] {
              // A long missing path with spaces, commas and brackets makes the refusal message
              // long enough to need several lines.
              auto window = makeWindow (documents ("Projects/2026/Band rehearsals in the old church hall/Session 14 December, evening/Guitar and vocals/guitar take 3 (keep this one, the best so far).wav").getFullPathName());
              window->startPlaying();
              return window; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picture);
        auto window = c.open();
        auto& dialog = pluginOf (*window).dialog;
        // The picture shows the editor once its refresh has shown every value.
        const auto& bpm = *pluginOf (*window).getParam (MyPluginProcessor::bpmIndex);
        // Waits until the dialog shows and the BPM parameter has no UI change pending, so the
        // picture holds settled values.
        ASSERT_TRUE (pumpUntil ([&] { return dialog.isShowing() && ! bpm.changedForUi; }, 10000));

        auto* content = window->getStandaloneComponent();
        // The default size, so the pictures are always taken at one size.
        ASSERT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 840, 634));
        writeRender (*content, juce::File (TESSAROON_RENDER_FOLDER), c.picture);

        EXPECT_TRUE (showsAllOfItsText (*window->getMessageText().label));
        // The dialog's bounds in content coordinates must lie wholly inside the content.
        const auto box = content->getLocalArea (&dialog, dialog.getLocalBounds());
        EXPECT_TRUE (content->getLocalBounds().contains (box));
        // Only an OK button is shown: the message offers no choice.
        EXPECT_TRUE (dialog.okButton->isShowing());
        EXPECT_FALSE (dialog.cancelButton->isShowing());
        EXPECT_TRUE (box.contains (content->getLocalArea (dialog.okButton.get(), dialog.okButton->getLocalBounds())));
    }
}

//==============================================================================
// The teardown runs in a child process of this executable, so that what JUCE prints at the
// process's end (assertions, the leak detector's report) can be read.

namespace
{
    // The scenario test runs only while this variable is set, and the parent test sets it just for
    // its child.
    const char* const scenarioVariable = "TESSAROON_WINDOW_TEARDOWN_SCENARIO";
}

TEST (StandaloneWindowScenario, teardownWithTheAudioSettingsOpen)
{
    if (std::getenv (scenarioVariable) == nullptr)
        GTEST_SKIP() << "run by StandaloneWindow.theTeardownWithTheAudioSettingsOpenIsClean";

    // The SafePointer turns null when the dialog is deleted, so the check after the window's scope
    // shows whether it went with the window.
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    {
        auto window = makeWindow (writeTone().getFullPathName());
        window->startPlaying();
        window->getStandaloneComponent()->showAudioSettings();
        dialog = window->getStandaloneComponent()->getAudioSettingsWindow();
        ASSERT_NE (dialog, nullptr);
        // Gives the dialog time to appear before the window is destroyed.
        pumpMessages (200);
    }

    EXPECT_EQ (dialog, nullptr);
    // The window's teardown also writes the settings file.
    EXPECT_TRUE (WindowSettingsFile::location().existsAsFile());
}

TEST (StandaloneWindow, theTeardownWithTheAudioSettingsOpenIsClean)
{
    // Set before the start so the child inherits it, and unset right after so the scenario stays
    // skipped in this process.
    ASSERT_EQ (::setenv (scenarioVariable, "1", 1), 0);
    juce::ChildProcess child;
    // The child runs this same executable, filtered to the one scenario.
    const auto started = child.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=StandaloneWindowScenario.teardownWithTheAudioSettingsOpen" });
    ::unsetenv (scenarioVariable);
    ASSERT_TRUE (started);

    // Reads until the child closes its output; the wait below then confirms it has finished.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    // A skipped scenario would report no passed test, so this line proves that it actually ran.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    // Either text in the output would mean a JUCE assertion fired or the leak detector found
    // objects still alive.
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
    EXPECT_FALSE (output.contains ("Leaked objects detected")) << output;
}
