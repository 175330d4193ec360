#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>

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

/** Lets the message loop run the editor's timer, its repaints and the dialog's messages. */
void letTheWindowRun()
{
    test::pumpMessages (20);
}

/** One size of the window, a tick, and time for the loop to paint it when it shows. */
void showAt (MyPluginUi& window, juce::Point<int> size)
{
    window.setSize (size.x, size.y);
    window.timerCallback();
    letTheWindowRun();
}

TEST (EditorRounds, editorsComeAndGoAtEverySizeWithTheirDialogsWhileBlocksRun)
{
    test::StderrCapture stderrText;
    installEditorFactory();
    MyPluginProcessor processor (true);
    HostAudioThread host (processor);

    const juce::Point<int> shownSizes[] { { 20, 20 }, { 840, 594 }, { 1231, 377 } };
    const juce::Point<int> largest { 5000, 5000 };

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* window = dynamic_cast<MyPluginUi*> (editor.get());
        ASSERT_NE (window, nullptr);
        auto* view = dynamic_cast<MainComponent*> (window->getChildComponent (0));
        ASSERT_NE (view, nullptr);
        auto* about = view->findWidget<zan::SVGComponent> ("AboutScreen");
        ASSERT_NE (about, nullptr);

        // Each editor opens at the size the last one left; it goes on the display at the
        // round's first size instead.
        const auto opening = round == 0 ? juce::Point<int> { 840, 594 } : largest;
        EXPECT_EQ (window->getWidth(), opening.x);
        EXPECT_EQ (window->getHeight(), opening.y);
        window->setSize (shownSizes[0].x, shownSizes[0].y);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);

        for (const auto size : shownSizes)
            showAt (*window, size);

        // The settings page over the view, then the About layer, each at a size of its own.
        processor.dialog.setContent (&processor.settingsComponent, "Ok", "Cancel");
        processor.dialog.showDialog (500, 520, true, false, false, false);
        ASSERT_TRUE (test::pumpUntil ([&] { return processor.dialog.isVisible(); }, 20000));
        showAt (*window, shownSizes[round % 3]);
        processor.dialog.buttonClicked (processor.dialog.okButton.get());
        ASSERT_TRUE (test::pumpUntil ([&] { return ! processor.dialog.isVisible(); }, 20000));

        about->setVisible (true);
        showAt (*window, shownSizes[(round + 1) % 3]);

        // The largest window: laid out in every round, painted in two of them (a painting at
        // that size takes seconds in a debug build).
        window->setVisible (round % 25 == 0);
        showAt (*window, largest);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    EXPECT_GT (host.blocksRun.load(), 0);
    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();
}

} // namespace
} // namespace tessaroon
