// The editor's status line: what the engine waits for or failed at, shown over the bottom edge
// of the window for a few seconds (a wait for as long as it lasts), drawn where the musician
// looks, and never in the way of a click.

#include "EditorRig.h"
#include "FakeOpener.h"

#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>

#include <PeerEvents.h>
#include <Renders.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

/** An editor made and deleted as a host does, at the default size, its first refresh done. */
struct Editor : test::EditorRig
{
    // The editor's own status line; every check reads it through this rig's editor.
    const StatusLine& line() const { return editor->getStatusLine(); }
    juce::Rectangle<int> lineArea() const { return line().getBounds(); }
};

/** 50 ms ticks in a number of seconds. */
constexpr int ticksIn (double seconds)
{
    // Truncates toward zero: 5.0 seconds gives 100 ticks and 2.0 seconds gives 40.
    return static_cast<int> (seconds * 20.0);
}

// Near-white: all three channels must be above 200, so grey or coloured skin pixels are not
// counted.
bool isTextPixel (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

int textPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isTextPixel (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

/** The text pixels that text makes when drawn alone in the line's font and area, as a reader
    of the picture would expect them. */
int expectedTextPixels (const StatusLine& line, const juce::String& text)
{
    // Takes the line's first child to be its label and dereferences the cast without checking it.
    auto& label = *dynamic_cast<juce::Label*> (line.getChildComponent (0));
    // Draws the text white on black in a line-sized image, using the label's look-and-feel font
    // and bounds. It allows at most 2 lines and a minimum horizontal scale of 0.8, then counts the
    // near-white pixels of the whole image.
    juce::Image image (juce::Image::ARGB, line.getWidth(), line.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (label.getLookAndFeel().getLabelFont (label));
    g.drawFittedText (text, label.getBounds(), juce::Justification::centredLeft, 2, 0.8f);
    return textPixels (image, image.getBounds());
}

/** Whether the picture shows text (the line's own, at its place) in area: within a third of
    what the text alone makes, so neither a blank box nor a different text passes. */
::testing::AssertionResult showsText (const juce::Image& image, juce::Rectangle<int> area, int expected)
{
    // A reference of 50 pixels or fewer always fails, so an empty text cannot pass. Otherwise the
    // found count may differ by at most a third: an expected 600 accepts 400 to 800.
    const int found = textPixels (image, area);

    if (expected > 50 && std::abs (found - expected) * 3 <= expected)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << found << " text pixels where the text makes " << expected;
}

// The line starts hidden and appears one tick after the report. It is still visible just past five
// seconds and gone just past seven, so the notice's lifetime lies between the two. The area then
// shows as many near-white pixels as before the notice.
TEST (StatusLine, aNoticeShowsOverTheBottomEdgeForSomeSecondsThenGoes)
{
    Editor e;
    const auto before = e.render ("status-none");
    EXPECT_FALSE (e.line().isVisible());

    const juce::String text = "take 3 of recorder 0 not saved: the disk may be full";
    e.processor.takeCycle.jobHost().takeNotSaved (text);
    e.ticks (1);

    ASSERT_TRUE (e.line().isVisible());
    EXPECT_EQ (e.line().getText(), text);
    const auto area = e.lineArea();
    EXPECT_TRUE (e.editor->getLocalBounds().contains (area));
    EXPECT_GT (area.getWidth(), e.editor->getWidth() / 3);

    const auto shown = e.render ("status-notice");
    EXPECT_TRUE (showsText (shown, area, expectedTextPixels (e.line(), text)));

    e.ticks (ticksIn (5.0));
    EXPECT_TRUE (e.line().isVisible()) << "still there after five seconds";

    e.ticks (ticksIn (2.0));
    EXPECT_FALSE (e.line().isVisible());
    const auto after = e.render ("status-gone");
    // Equal counts of near-white pixels before and after show that the line left no trace on the
    // skin behind it.
    EXPECT_EQ (textPixels (after, area), textPixels (before, area)) << "the skin as it was";
}

// A wait stays up for as long as the flag is set. A notice arriving during the wait replaces it
// for the notice's own lifetime, then the wait text returns, and clearing the flag hides the line
// on the next tick.
TEST (StatusLine, theWaitForTheHostsTempoShowsUntilItEndsAndANoticeGoesFirst)
{
    Editor e;
    e.processor.waitingForHostTempo = true;
    e.ticks (1);

    ASSERT_TRUE (e.line().isVisible());
    EXPECT_EQ (e.line().getText(), StatusLine::waitingText);
    EXPECT_TRUE (showsText (e.render ("status-waiting"), e.lineArea(), expectedTextPixels (e.line(), StatusLine::waitingText)));

    e.ticks (ticksIn (30.0));
    EXPECT_EQ (e.line().getText(), StatusLine::waitingText) << "for as long as the wait lasts";

    e.processor.setStatusText ("Audio not saved to /music/loop(1)-120.wav: the disk is full");
    e.ticks (1);
    EXPECT_TRUE (e.line().getText().startsWith ("Audio not saved")) << "news first";
    // The same seven seconds after which a notice was gone in the previous test.
    e.ticks (ticksIn (7.0));
    EXPECT_EQ (e.line().getText(), StatusLine::waitingText) << "then the wait again";

    e.processor.waitingForHostTempo = false;
    e.ticks (1);
    EXPECT_FALSE (e.line().isVisible());
}

TEST (StatusLine, whatWentWrongIsShownFromEachPlaceThatReportsIt)
{
    struct Case
    {
        // The name of the picture the case renders.
        const char* picture;
        std::function<void (Editor&)> report;
        // Only a substring, since the full text adds details such as the reason.
        const char* shown;
    };

    const Case cases[] {
        { "status-take-not-saved", [] (Editor& e) { e.processor.takeCycle.jobHost().takeNotSaved ("take 2 of recorder 1 not saved: it was not closed in time"); },
          "take 2 of recorder 1 not saved" },
        { "status-save-failed", [] (Editor& e) { e.processor.playerJobHost().saveFailed ("not saved to /x.wav: no room"); },
          "Audio not saved to /x.wav" },
        { "status-load-failed",
          [] (Editor& e)
          {
              // The processor is prepared before the load; the file given to it holds plain text
              // under a .wav name.
              e.processor.prepareToPlay (44100.0, 512);
              auto text = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("notes.wav");
              text.replaceWithText ("no audio here");
              e.processor.loadFile (text, nullptr, 1, -1, -2.0);
          },
          "notes.wav not loaded" },
        { "status-no-desktop-opener",
          [] (Editor& e)
          {
              // The opener lives only inside this lambda, so the click and the 20 pumped messages
              // happen while it is in place.
              const test::FakeOpener noOpener (false);
              auto* main = dynamic_cast<MainComponent*> (e.editor->getChildComponent (0));
              ASSERT_NE (main, nullptr);
              auto* open = main->findButton ("openOutputFolder");
              ASSERT_NE (open, nullptr);
              open->triggerClick();
              test::pumpMessages (20);
          },
          "Cannot open on the desktop" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picture);
        // A fresh editor and processor for each case, so no news from one case reaches the next.
        Editor e;
        c.report (e);
        e.ticks (1);
        EXPECT_TRUE (e.line().isVisible());
        EXPECT_TRUE (e.line().getText().contains (c.shown)) << e.line().getText();
        // The reference is drawn from the line's actual text rather than from the substring, so
        // the pixel comparison matches what is shown.
        EXPECT_TRUE (showsText (e.render (c.picture), e.lineArea(), expectedTextPixels (e.line(), e.line().getText())));
    }
}

// News reported before any editor exists must not appear in an editor made afterwards. The host's
// editorBeingDeleted call comes before the unique_ptr deletes the editor.
TEST (StatusLine, aNewEditorDoesNotRepeatOldNews)
{
    P processor (true);
    processor.takeCycle.jobHost().takeNotSaved ("take 1 of recorder 0 not saved: it was not closed in time");
    installEditorFactory();
    std::unique_ptr<MyPluginUi> editor (dynamic_cast<MyPluginUi*> (processor.createEditorIfNeeded()));
    editor->timerCallback();
    EXPECT_FALSE (editor->getStatusLine().isVisible());
    processor.editorBeingDeleted (editor.get());
}

TEST (StatusLine, eachNewEditorTellsThatThereIsNoWorkingFolder)
{
    // The temporary folder is a file: no working folder can be made in it.
    const auto notAFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("not a folder");
    // Making a file at that path is what lets TMPDIR point at something that is not a folder. The
    // variable is set before the processor is made.
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    ::setenv ("TMPDIR", notAFolder.getFullPathName().toRawUTF8(), 1);

    P processor (true);
    installEditorFactory();

    // Two editors in turn, and both must show the message. Unlike old news, this state is told to
    // each new editor.
    for (int opened = 0; opened < 2; ++opened)
    {
        std::unique_ptr<MyPluginUi> editor (dynamic_cast<MyPluginUi*> (processor.createEditorIfNeeded()));
        editor->timerCallback();
        EXPECT_TRUE (editor->getStatusLine().isVisible()) << opened;
        EXPECT_TRUE (editor->getStatusLine().getText().startsWith ("Working folder not ready: cannot create "))
            << editor->getStatusLine().getText();
        processor.editorBeingDeleted (editor.get());
    }
}

// Each of five unreadable files must leave recBars at 1 and log the failure. Only the first editor
// opened afterwards shows it, including the file's full path; the second shows nothing.
TEST (StatusLine, aDefaultSettingsFileThatCannotBeReadIsLoggedAndToldOnceByTheFirstEditor)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };

    const Case cases[] {
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("recBars=4"); } },
        { "cut short", [] (const juce::File& f) { f.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n<Tessaroon recBars=\"4\" fileN"); } },
        { "another root", [] (const juce::File& f) { f.replaceWithText (R"(<TessaroonStandalone recBars="4"/>)"); } },
        { "broken UTF-8", [] (const juce::File& f) { const char bytes[] = "<Tessaroon recBars=\"4\" fileName=\"\xc3\"/>"; f.replaceWithData (bytes, sizeof (bytes) - 1); } },
        { "a FIFO", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
    };

    const auto file = P::settingsFolder().getChildFile ("DefaultSettings.xml");
    installEditorFactory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The file is removed first, since the previous case may have left a file or a FIFO at
        // that path.
        file.deleteFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        c.make (file);

        // The logger is created before the processor, so a message written while the processor
        // loads its settings is captured.
        test::CapturingLogger log;
        P processor (true);
        EXPECT_EQ (processor.recBars, 1) << "nothing of it is used";
        EXPECT_TRUE (log.messages.joinIntoString ("\n").contains ("The default settings were not loaded: "))
            << log.messages.joinIntoString ("\n");

        for (const bool first : { true, false })
        {
            std::unique_ptr<MyPluginUi> editor (dynamic_cast<MyPluginUi*> (processor.createEditorIfNeeded()));
            editor->timerCallback();
            EXPECT_EQ (editor->getStatusLine().isVisible(), first);

            if (first)
            {
                EXPECT_TRUE (editor->getStatusLine().getText().startsWith ("The default settings were not loaded: "
                                                                          + file.getFullPathName()))
                    << editor->getStatusLine().getText();
            }

            processor.editorBeingDeleted (editor.get());
        }
    }
}

TEST (StatusLine, itCoversNoWidgetAtAnySize)
{
    Editor e;
    e.processor.waitingForHostTempo = true;
    auto& view = *e.editor->getChildComponent (0);

    // The default size, double that size, and two other aspect ratios (one wide, one tall) all
    // pass through the same checks.
    for (const auto size : { juce::Point<int> (840, 594), juce::Point<int> (1680, 1188), juce::Point<int> (1200, 500),
                             juce::Point<int> (600, 900) })
    {
        SCOPED_TRACE (size.toString());
        e.editor->setSize (size.x, size.y);
        e.ticks (1);
        ASSERT_TRUE (e.line().isVisible());
        EXPECT_GT (e.lineArea().getHeight(), 10);

        // Only visible children with a name are checked, so unnamed children are not counted as
        // widgets here.
        for (auto* widget : view.getChildren())
        {
            if (widget->isVisible() && widget->getName().isNotEmpty())
            {
                EXPECT_FALSE (view.getLocalArea (widget, widget->getLocalBounds()).intersects (e.lineArea()))
                    << widget->getName();
            }
        }
    }

    // The picture is taken at the last size, 600 by 900.
    e.render ("status-waiting-600x900");
}

TEST (StatusLine, aClickOnItReachesWhatLiesUnder)
{
    // The About screen lies over the whole view and closes on a click on its drawing: a click
    // on the line in a real window closes it.
    Editor e;
    // Putting the editor on the desktop gives it a peer, so isShowing can become true and the
    // click below goes through real hit-testing.
    e.editor->addToDesktop (0);
    e.editor->setVisible (true);
    e.processor.waitingForHostTempo = true;
    e.ticks (1);
    ASSERT_TRUE (e.line().isShowing());

    auto* main = dynamic_cast<MainComponent*> (e.editor->getChildComponent (0));
    ASSERT_NE (main, nullptr);
    auto* about = main->getWidgets().aboutScreen;
    ASSERT_NE (about, nullptr);
    main->findButton ("about")->triggerClick();
    // Waits up to 5000 ms for the About screen to show after the click on "about".
    ASSERT_TRUE (test::pumpUntil ([&] { return about->isShowing(); }, 5000));

    // A left click at the centre of the line, delivered through the window's peer. If the line
    // caught it, the About screen would stay visible.
    test::PeerEvents::click (*e.editor, test::PeerEvents::Button::left, {}, e.lineArea().getCentre());
    EXPECT_FALSE (about->isVisible());
}

} // namespace
} // namespace tessaroon
