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

/** A size, a tick, and a moment for the message loop to run the timer, the dialog's messages
    and, when the window shows, its painting. */
void tickAt (MyPluginUi& window, juce::Point<int> size)
{
    window.setSize (size.x, size.y);
    window.timerCallback();
    test::pumpMessages (20);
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
        auto* about = view->findWidget<zan::SVGComponent> ("AboutScreen");
        ASSERT_NE (about, nullptr);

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

        // The settings page over the view, then the About layer, on the smallest window.
        window->setSize (sizes[0].x, sizes[0].y);
        window->setVisible (true);
        processor.dialog.setContent (&processor.settingsComponent, "Ok", "Cancel");
        processor.dialog.showDialog (500, 520, true, false, false, false);
        ASSERT_TRUE (test::pumpUntil ([&] { return processor.dialog.isVisible(); }, 20000));
        tickAt (*window, sizes[0]);
        processor.dialog.buttonClicked (processor.dialog.okButton.get());
        ASSERT_TRUE (test::pumpUntil ([&] { return ! processor.dialog.isVisible(); }, 20000));

        about->setVisible (true);
        tickAt (*window, sizes[0]);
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
