#pragma once

#include "engine/views/DragCopy.h"
#include "engine/views/WaveformReader.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace tessaroon
{

/**
    The waveform of one player slot's loop with a mark at the playing position. The processor owns
    one per slot for its whole life; the editor shows the current slot's and never deletes them.
    Pressing the view makes a WAV copy of the loop through the host, which dragging the view hands
    to another program; an audio file dropped onto the view is handed to the host to load.

    Threads: everything runs on the message thread except the play position and the shown range:
    the audio thread writes them (the loop's position, and the range when a length change reaches
    it), paint and the editor's timer read them.
*/
class PlayingThumbnail : public juce::Component,
                         public juce::FileDragAndDropTarget
{
public:
    /** The view reads audio through `formats`, which must outlive it. [message] */
    explicit PlayingThumbnail (juce::AudioFormatManager& formats);
    ~PlayingThumbnail() override;

    /** Sets the host that provides drag copies and loads dropped files (not owned), and the player
        slot this view shows. [message] */
    void setHost (WaveformHost* newHost, int slot) noexcept;

    /** The waveform's colour (transparent until set). [message] */
    void setWaveformColour (juce::Colour newColour);

    /** The playing position in seconds. [audio writes, any reads] */
    void setPlayPosition (double seconds) noexcept { playPosition.store (seconds, std::memory_order_relaxed); }
    double getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }

    /** Shows the waveform of `file` over 0 .. lengthSeconds; -1 takes the length of the audio
        itself. A folder is ignored. The play position goes back to 0. [message] */
    void setFile (const juce::File& file, double lengthSeconds);

    /** Shows no waveform: the slot holds no audio. The play position goes back to 0. [message] */
    void clear();

    /** The file whose waveform is shown. [message] */
    juce::File getShownFile() const { return shownFile; }

    /** Sets the shown range in seconds. [any, real-time safe] */
    void setDisplayRange (double start, double end) noexcept;
    double getDisplayStart() const noexcept { return displayStart.load (std::memory_order_relaxed); }
    double getDisplayEnd() const noexcept { return displayEnd.load (std::memory_order_relaxed); }

    /** Places the position mark for the current play position and repaints. [message] */
    void updateCursor();

    /** The position mark's rectangle in the view. [message] */
    juce::Rectangle<float> getCursorBounds() const { return cursor.getRectangle().getBoundingBox(); }

    /** The waveform data. [message] */
    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    /** Asks the host for the slot's loop and offers the copy that a drag hands out: the one
        already made of the same loop, else a new one; none when the slot holds no player. Runs
        on every mouse press. [message] */
    void prepareDragCopy();

    /** The copy that a drag hands out, or none. [message] */
    juce::File getDragFile() const { return dragCopy.getFile(); }

    /** The path of the last file dropped onto the view. [message] */
    juce::String getDroppedPath() const { return droppedPath; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    /** A copy that no drag took is deleted. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Every drop is welcome except the view's own copy coming back. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Hands the first dropped file to the host to load. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    juce::AudioFormatManager& formatManager;
    juce::Colour colour { juce::Colours::transparentBlack };
    std::atomic<double> playPosition { 0.0 };
    juce::File shownFile;
    juce::SharedResourcePointer<WaveformReader> reader;
    juce::AudioThumbnail thumbnail { 64, formatManager, *reader };
    /** The shown range: written by any thread (the audio thread among them), read by paint. */
    std::atomic<double> displayStart { 0.0 };
    std::atomic<double> displayEnd { 0.0 };
    juce::String droppedPath;
    juce::DrawableRectangle cursor;

    WaveformHost* host = nullptr;
    int playerSlot = 0;
    DragCopy dragCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayingThumbnail)
};

} // namespace tessaroon
