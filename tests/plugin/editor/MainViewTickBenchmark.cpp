// Times the editor's refresh tick with everything on screen, on the test display:
//   scripts/with-display build/tests/x-intern-atoms build-release/tests/plugin/editor/MainViewTickBenchmark
// The editor window is shown with the settings page open, a 4-bar loop plays and a take records
// on a thread that runs processBlock in real time. 1000 ticks at 840 x 594 and at 1680 x 1188:
// the main view's tick alone, and the tick followed by drawing the areas it marked for repainting
// (the waveform views), as the window would draw them; for scale, the whole window drawn.

#include "BenchmarkSandbox.h"
#include "LoopFixtures.h"

#include <editor/MyPluginUi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <numeric>
#include <thread>
#include <vector>

namespace tessaroon
{
namespace
{
using Clock = std::chrono::steady_clock;

struct Times
{
    void add (Clock::time_point start) { ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count()); }
    double mean() const { return std::accumulate (ms.begin(), ms.end(), 0.0) / (double) ms.size(); }
    double worst() const { return *std::max_element (ms.begin(), ms.end()); }

    std::vector<double> ms;
};

/** Runs processBlock at the pace of real time until stopped, as a host's audio thread does. */
class AudioThread
{
public:
    AudioThread (MyPluginProcessor& processor) : driver (processor, 48000.0, 512)
    {
        driver.keepUpWithJobs = false;
        driver.head.play (0.0);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        auto next = Clock::now();
        const auto blockTime = std::chrono::microseconds (512 * 1000000 / 48000);

        while (running)
        {
            driver.runBlock();
            next += blockTime;
            std::this_thread::sleep_until (next); // the pace of a sound card, not a synchronisation
        }
    }

    test::BlockDriver driver;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** Draws the editor within region into canvas, as the window does for the areas marked dirty. */
void draw (MyPluginUi& editor, juce::Image& canvas, const juce::RectangleList<int>& region)
{
    juce::Graphics g (canvas);
    g.reduceClipRegion (region);
    editor.paintEntireComponent (g, true);
}

/** The areas a tick marks for repainting: the waveform views it repaints, in the editor. */
juce::RectangleList<int> areasRepaintedByATick (MyPluginUi& editor, MyPluginProcessor& processor)
{
    juce::RectangleList<int> areas;

    for (juce::Component* view : { (juce::Component*) processor.playingThumbnails[0].get(), (juce::Component*) processor.playingThumbnails[1].get(),
                                   (juce::Component*) &processor.recordingThumbnails[0], (juce::Component*) &processor.recordingThumbnails[1] })
        if (view->isShowing())
            areas.add (editor.getLocalArea (view, view->getLocalBounds()));

    return areas;
}

void measure (MyPluginUi& editor, MainComponent& view, MyPluginProcessor& processor, int width, int height)
{
    editor.setSize (width, height);
    processor.setChangedFlags (true, true);
    view.timerCallback();
    juce::Image canvas (juce::Image::ARGB, width, height, true);
    const auto repainted = areasRepaintedByATick (editor, processor);

    Times alone, withRepaints, wholeWindow;

    for (int i = 0; i < 1000; ++i)
    {
        auto start = Clock::now();
        view.timerCallback();
        alone.add (start);
        draw (editor, canvas, repainted);
        withRepaints.add (start);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // For scale: what drawing the whole window costs.
    for (int i = 0; i < 100; ++i)
    {
        auto start = Clock::now();
        draw (editor, canvas, juce::RectangleList<int> (editor.getLocalBounds()));
        wholeWindow.add (start);
    }

    std::cout << width << " x " << height << ", 1000 ticks\n"
              << "  tick alone:         mean " << alone.mean() << " ms, worst " << alone.worst() << " ms\n"
              << "  tick with repaints: mean " << withRepaints.mean() << " ms, worst " << withRepaints.worst() << " ms\n"
              << "  whole window drawn: mean " << wholeWindow.mean() << " ms, worst " << wholeWindow.worst() << " ms (100 times)\n";
}
} // namespace
} // namespace tessaroon

using namespace tessaroon;

int main()
{
    const test::BenchmarkSandbox sandbox ("main-view-tick-benchmark");
    const juce::ScopedJuceInitialiser_GUI juce;

    MyPluginProcessor processor (true);
    processor.prepareToPlay (48000.0, 512);
    const auto loopAudio = test::makeAudio (2, 8 * 48000, [] (int i) { return 0.5f * std::sin (0.01f * static_cast<float> (i)); });
    auto loop = test::writeAudio (sandbox.getFolder().getChildFile ("loop.wav"), loopAudio, 48000.0, 24);
    processor.loadFile (loop, nullptr, 1, 4, 0.0);

    MyPluginUi editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    auto* view = dynamic_cast<MainComponent*> (editor.getChildComponent (0));

    if (view == nullptr || editor.getPeer() == nullptr)
    {
        std::cerr << "no main view or no window\n";
        return 1;
    }

    processor.settingsComponent.setProcessor (&processor);
    processor.dialog.setContent (&processor.settingsComponent, "Ok", {});
    processor.dialog.showDialog (500, 520, true, false, false, false);

    {
        AudioThread audio (processor);
        juce::Thread::sleep (500); // a take under way and the loop playing before the first tick

        for (const auto& [width, height] : { std::pair { 840, 594 }, std::pair { 1680, 1188 } })
            measure (editor, *view, processor, width, height);
    }

    processor.dialog.closeDialog();
    processor.editorBeingDeleted (&editor);
    return 0;
}
