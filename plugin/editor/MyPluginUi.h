#pragma once

#include "editor/MainComponent.h"
#include "editor/StatusLine.h"

#include <memory>

namespace tessaroon
{

/**
    The plug-in's editor window: the skinned main view filling it, the processor's overlay
    dialog shown above the view while it is open, and a resize corner.

    Its size gives one UI scale, s = min (width / 732, height / 630), for everything it shows:
    the view scales its skin, the dialog and the four look-and-feels (its own, the processor's two
    and the dialog's toggle look) get s and a font height of 14 x s. The size is kept in the
    processor's lastUIWidth and lastUIHeight, so it travels with the state.

    Its 50 ms timer is the user interface's only clock: each tick refreshes the main view, the
    MIDI-learn panel while it is shown, the busy message and the status line at the bottom edge,
    which shows the engine's notices and waits above everything else without taking a click.

    The dialog, its contents, the waveform views and the looks belong to the processor and outlive
    any number of editors: a dialog left open shows again in the next editor. Whoever deletes an
    editor calls the processor's editorBeingDeleted first.

    Message thread only; construction needs neither a display nor a running message loop (JUCE's
    LV2 helper makes one editor during the build to describe the UI).
*/
class MyPluginUi : public juce::AudioProcessorEditor,
                   private juce::Timer,
                   private juce::ChangeListener
{
public:
    explicit MyPluginUi (MyPluginProcessor& processor);
    ~MyPluginUi() override;

    /** Fills the editor with 0xff111111. */
    void paint (juce::Graphics& g) override;
    /** Lays out the view, the dialog and the corner, and scales everything to the new size. */
    void resized() override;

    /** One refresh: focus once the window shows, the MIDI-learn panel, the busy message, then
        the main view. The timer calls it every 50 ms. [message] */
    void timerCallback() override;

    /** Follows the dialog: open, it is shown over the dimmed and inert view, the editor at least
        220 high; closed, it is hidden, the view restored and a height raised to 220 for it given
        back. keepSize: the dialog was opened for an earlier editor, whose size it keeps. [message] */
    void updateDialogOverlay (bool keepSize);

    /** Removes the editor's own resize corner, for a window that resizes the editor itself
        (the program's, which has a corner of its own). [message] */
    void hideResizeCorner();

    /** The line at the bottom edge that tells what the engine waits for or failed at. */
    const StatusLine& getStatusLine() const noexcept { return statusLine; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Shows, updates or closes the busy message as the processor's busy flag says. */
    void followBusyState();
    bool isBusyMessageShown() const noexcept;

    bool firstTick = false;
    MyLookAndFeel lookAndFeel;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    juce::ComponentBoundsConstrainer constrainer;
    MyPluginProcessor& processor;
    std::unique_ptr<MainComponent> mainComponent;
    StatusLine statusLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginUi)
};

} // namespace tessaroon
