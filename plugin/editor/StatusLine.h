#pragma once

#include "engine/processor/MyPluginProcessor.h"

namespace tessaroon
{

/**
    The editor's status line: a short message over the bottom edge of the window, where the
    musician looks while playing. It shows the engine's latest notice (a take not saved, a load
    that failed, a folder that cannot be opened) for a few seconds, and, for as long as a host
    start mode waits for a tempo the host does not send, a line that says so. With nothing to
    say it is hidden.

    It never takes a click: what lies under it works as before. The busy message of a load stays
    the overlay dialog's.

    Message thread only; the editor window's tick drives it.
*/
class StatusLine : public juce::Component
{
public:
    /** What the line says while a host start mode waits for the host's tempo. */
    static constexpr const char* waitingText = "Waiting for the host's tempo: in \"Manual\" takes start without it";
    /** How long a notice stays: six seconds of the editor's 50 ms ticks. */
    static constexpr int noticeTicks = 120;

    StatusLine();

    /** Shows only notices later than number: an editor that opens does not repeat old news. */
    void startAfter (juce::uint32 number) noexcept { seenNumber = number; }

    /** One tick: takes a new notice from processor, counts the shown one down, and shows what
        there is to say, a notice before the wait. [message] */
    void update (const MyPluginProcessor& processor);

    /** The text shown; empty while hidden. */
    const juce::String& getText() const noexcept { return shownText; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void show (const juce::String& text);

    /** Draws the text in the editor's look, on as many lines as the height allows. */
    juce::Label label;
    juce::String noticeText;
    int noticeTicksLeft = 0;
    juce::uint32 seenNumber = 0;
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLine)
};

} // namespace tessaroon
