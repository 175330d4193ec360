// The loop view as a musician sees it after the player's audio changed between two of the
// editor's ticks: the view shown is the playing slot's, with that slot's audio over the loop's
// length, or nothing when the slot is empty. Driven by clicks on the skin's buttons through the
// window's peer; the renders are written for a look.

#include "MainViewRig.h"

#include <LoopFixtures.h>
#include <PeerEvents.h>
#include <Renders.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

constexpr double loopRate = 48000.0;
/** The skin's waveform colour. */
const juce::Colour waveformColour { 0xff325981 };

/** A square wave at 0.9 of full scale, silent before `silentUntil`. */
juce::AudioBuffer<float> loopAudio (double seconds, double silentUntil = 0.0)
{
    const auto quiet = static_cast<int> (silentUntil * loopRate);
    return test::makeAudio (2, static_cast<int> (seconds * loopRate),
                            [quiet] (int i) { return i < quiet ? 0.0f : (i % 2 == 0 ? 0.9f : -0.9f); });
}

/** A main view in a window on the test display, on a processor prepared at 48 kHz and stopped,
    with four files in its output folder for ‹ and › to step through: two loops of one bar at
    120 (2 s), one of three bars (6 s) that is silent for its first half, and one that is no audio. */
struct LoopViewRig
{
    LoopViewRig()
    {
        rig.makeView();
        rig.view->setSize (840, 594);
        rig.processor.setChangedFlags (true, true);
        rig.ticks (1);
        rig.view->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        rig.view->setVisible (true);

        const auto folder = rig.processor.latchedOutputFolder();
        folder.createDirectory();
        test::writeAudio (folder.getChildFile ("1-first.wav"), loopAudio (2.0), loopRate);
        test::writeAudio (folder.getChildFile ("2-second.wav"), loopAudio (2.0), loopRate);
        test::writeAudio (folder.getChildFile ("3-long.wav"), loopAudio (6.0, 3.0), loopRate);
        folder.getChildFile ("4-notes.wav").replaceWithText ("no audio here");
    }

    ~LoopViewRig() { rig.view->removeFromDesktop(); }

    /** Clicks a button of the skin and lets the engine finish what it asked for. */
    void click (const juce::String& name)
    {
        auto* button = rig.view->findButton (name);
        ASSERT_NE (button, nullptr) << name;
        test::PeerEvents::click (*button);
        rig.processor.deliverRequests();
        ASSERT_TRUE (test::drainJobs (rig.processor)) << name;
    }

    /** The playing slot's view, once the next tick has run and its waveform is read. */
    PlayingThumbnail& shownAfterTick()
    {
        rig.ticks (1);
        auto& view = *rig.processor.playingThumbnails[(size_t) rig.processor.currentPlayer.load()];
        EXPECT_TRUE (view.isVisible());
        EXPECT_TRUE (test::pumpUntil ([&] { return view.getThumbnail().isFullyLoaded(); }, 10000));
        return view;
    }

    /** Waveform pixels in the column at `fraction` of the view's width, in a render of the view. */
    int waveformAt (const juce::Image& render, const juce::Component& view, double fraction) const
    {
        const auto area = rig.view->getLocalArea (&view, view.getLocalBounds());
        const int x = area.getX() + juce::roundToInt (fraction * area.getWidth());
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            count += render.getPixelAt (x, y) == waveformColour ? 1 : 0;

        return count;
    }

    juce::Image render (const juce::String& name)
    {
        return test::writeRender (*rig.view, juce::File (TESSAROON_RENDER_FOLDER), name);
    }

    test::MainViewRig rig;
    test::BlockDriver driver { rig.processor, loopRate, 512 };
};

TEST (LoopView, afterAClearShowsNothing)
{
    LoopViewRig v;
    v.click ("playNext");
    v.shownAfterTick();
    v.click ("playNext");
    auto& loaded = v.shownAfterTick();
    ASSERT_GT (v.waveformAt (v.render ("loop-view-before-clear"), loaded, 0.5), 20) << "a loop shows";

    v.click ("playClear");
    auto& shown = v.shownAfterTick();
    const auto picture = v.render ("loop-view-after-clear");

    EXPECT_EQ (v.rig.processor.loopPlayback.getPlayer (v.rig.processor.currentPlayer), nullptr) << "the player is empty";
    EXPECT_EQ (shown.getShownFile(), juce::File());
    EXPECT_EQ (shown.getThumbnail().getTotalLength(), 0.0);

    for (const double at : { 0.1, 0.5, 0.9 })
        EXPECT_EQ (v.waveformAt (picture, shown, at), 0) << "no waveform at " << at << " of the view";
}

TEST (LoopView, afterALoadThatFailsRightAfterAGoodOneShowsTheLoopThatPlays)
{
    LoopViewRig v;

    // Both slots have shown a loop of one bar.
    v.click ("playNext");
    v.shownAfterTick();
    v.click ("playNext");
    v.shownAfterTick();

    // Three bars go into the slot that first played, and the next file fails before the editor
    // looks again (› pressed twice quickly).
    v.click ("playNext");
    v.click ("playNext");
    ASSERT_EQ (v.rig.processor.getPlayerFileName(),
               v.rig.processor.latchedOutputFolder().getChildFile ("3-long.wav").getFullPathName());

    auto& shown = v.shownAfterTick();
    const auto picture = v.render ("loop-view-after-failed-load");
    const int playing = v.rig.processor.currentPlayer;

    EXPECT_EQ (shown.getShownFile(), v.rig.processor.playerFile (playing));
    EXPECT_NEAR (shown.getThumbnail().getTotalLength(), 6.0, 0.01) << "the audio of the slot that plays";
    EXPECT_EQ (shown.getDisplayStart(), 0.0);
    EXPECT_NEAR (shown.getDisplayEnd(), 6.0, 1.0e-9) << "three bars at 120";
    EXPECT_LE (v.waveformAt (picture, shown, 0.25), 2) << "the loop's silent first half";
    EXPECT_GT (v.waveformAt (picture, shown, 0.75), 20) << "its loud second half";

    // The slot the failed load emptied shows nothing either when it comes to be shown.
    auto& emptied = *v.rig.processor.playingThumbnails[(size_t) (1 - playing)];
    EXPECT_EQ (emptied.getShownFile(), juce::File());
    EXPECT_EQ (emptied.getThumbnail().getTotalLength(), 0.0);
}

} // namespace
} // namespace tessaroon
