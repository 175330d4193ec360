#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>

#include <PeerEvents.h>
#include <ScriptedPlayHead.h>
#include <StderrCapture.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

/**
    A host's audio thread: runs blocks on the processor with a playing transport, about as fast
    as a sound card asks for them, until it is stopped.
*/
class HostAudioThread : public juce::Thread
{
public:
    explicit HostAudioThread (MyPluginProcessor& processor)
        : juce::Thread ("host audio"), driver (processor, 48000.0, blockSize)
    {
        driver.head.play (0.0, 120.0);
        driver.keepUpWithJobs = false;
        driver.markAudioThread = true;
        startThread();
    }

    ~HostAudioThread() override { stopThread (10000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            driver.runBlock();
            ++blocksRun;
            wait (blockMilliseconds);
        }
    }

    static constexpr int blockSize = 256;
    static constexpr int blockMilliseconds = 5;
    std::atomic<int> blocksRun { 0 };

private:
    test::BlockDriver driver;
};

/** A size, a tick, and a moment for the message loop to run the timer, the dialog's messages
    and, when the window shows, its painting. */
void tickAt (MyPluginUi& window, juce::Point<int> size)
{
    window.setSize (size.x, size.y);
    window.timerCallback();
    test::pumpMessages (20);
}

/** A user opens the settings page with its button, the window shrinks to the smallest size and
    comes back, and the user closes the page with "Ok". */
void openAndCloseTheSettingsPage (MyPluginProcessor& processor, MyPluginUi& window, MainComponent& view,
                                  juce::Point<int> clickable, juce::Point<int> smallest)
{
    auto& dialog = processor.dialog;
    auto* settings = view.getWidgets().settings;
    ASSERT_NE (settings, nullptr);
    ASSERT_TRUE (settings->isShowing());

    test::PeerEvents::click (*settings);
    ASSERT_TRUE (test::pumpUntil ([&] { return dialog.isVisible(); }, 20000));
    EXPECT_EQ (dialog.getContent(), &processor.settingsComponent);
    tickAt (window, smallest);
    tickAt (window, clickable);

    ASSERT_TRUE (dialog.okButton->isShowing());
    test::PeerEvents::click (*dialog.okButton);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! dialog.isVisible(); }, 20000));
}

/** A user shows the About layer with its button, and hides it with a click on it. */
void showAndHideTheAboutLayer (MyPluginUi& window, MainComponent& view, juce::Point<int> clickable)
{
    auto* about = view.getWidgets().about;
    auto* layer = view.getWidgets().aboutScreen;
    ASSERT_NE (about, nullptr);
    ASSERT_NE (layer, nullptr);
    ASSERT_TRUE (about->isShowing());

    test::PeerEvents::click (*about);
    ASSERT_TRUE (layer->isVisible());
    tickAt (window, clickable);

    test::PeerEvents::click (*layer, test::PeerEvents::Button::left, {}, juce::Point<int> (4, 4));
    EXPECT_FALSE (layer->isVisible());
}

TEST (EditorRounds, editorsComeAndGoAtEverySizeWithTheirDialogsWhileBlocksRun)
{
    test::StderrCapture stderrText;
    installEditorFactory();
    MyPluginProcessor processor (true);
    HostAudioThread host (processor);

    const juce::Point<int> sizes[] { { 20, 20 }, { 840, 594 }, { 5000, 5000 }, { 1231, 377 } };
    const auto largest = sizes[2];

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* window = dynamic_cast<MyPluginUi*> (editor.get());
        ASSERT_NE (window, nullptr);
        auto* view = dynamic_cast<MainComponent*> (window->getChildComponent (0));
        ASSERT_NE (view, nullptr);

        // Each editor opens at the size the last one left.
        const auto opening = round == 0 ? sizes[1] : largest;
        EXPECT_EQ (window->getWidth(), opening.x);
        EXPECT_EQ (window->getHeight(), opening.y);

        // Every size in every round, on the display. Painting takes long at the larger sizes
        // (seconds at 5000 x 5000 in a sanitizer build): the window shows at 20 x 20 in every
        // round, at the others in turn, and at 5000 x 5000 in the first round only.
        window->setSize (sizes[0].x, sizes[0].y);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        const auto painted = round == 0 ? largest : sizes[round % 4 == 2 ? 0 : round % 4];

        for (const auto size : sizes)
        {
            window->setVisible (size == sizes[0] || size == painted);
            tickAt (*window, size);
        }

        // The settings page and the About layer through their buttons, as a user opens them,
        // at a size where the buttons can be aimed at: the default one and the odd one in turn.
        const auto clickable = round % 2 == 0 ? sizes[1] : sizes[3];
        window->setVisible (true);
        tickAt (*window, clickable);
        ASSERT_NO_FATAL_FAILURE (openAndCloseTheSettingsPage (processor, *window, *view, clickable, sizes[0]));
        ASSERT_NO_FATAL_FAILURE (showAndHideTheAboutLayer (*window, *view, clickable));

        window->setVisible (false);
        tickAt (*window, largest);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    EXPECT_GT (host.blocksRun.load(), 0);
    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();
}

} // namespace
} // namespace tessaroon
