#pragma once

#include "engine/views/DragCopy.h"
#include "engine/views/WaveformReader.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <mutex>

namespace tessaroon
{

/**
    The waveform of one take: view 0 shows the take being recorded, view 1 the previous take.
    The processor owns both views for its whole life; editors show them and never delete them.
    Pressing a view makes a WAV copy of its take through the host, which dragging the view hands
    to another program; while the take is still being written there is none.

    Threads: drawing, mouse handling and the host calls run on the message thread. The waveform
    data, the take file and its length are written by the recorders' writer threads (see
    RecordingWaveformFeed): AudioThumbnail guards its own data, a small lock guards the take file
    and keeps drawing apart from a restart of the waveform (AudioThumbnail drops its source outside
    its own lock and reads its channel count unlocked while drawing).
    The shown length is an atomic: the audio thread sets it when a take length change reaches it.
*/
class RecordingThumbnail : public juce::Component
{
public:
    RecordingThumbnail();
    ~RecordingThumbnail() override;

    /** Sets the host that provides drag copies (not owned) and which view this is: 0 the running
        take, 1 the previous one. [message] */
    void setHost (WaveformHost* newHost, int index) noexcept;

    /** The waveform data the recorders feed. [any; the thumbnail locks itself] */
    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    /** Sets the take the view shows: its file and its length, which is the shown range from 0. [any] */
    void setTake (const juce::File& file, double lengthSeconds);

    /** Empties the waveform for a take with this layout, which blocks add to. [any but the audio thread] */
    void restartWaveform (int numChannels, double sampleRate);

    /** Sets the end of the shown range in seconds, keeping the take. [any, real-time safe] */
    void setDisplayEnd (double lengthSeconds) noexcept;

    /** The file of the take shown. [any] */
    juce::File getTakeFile() const;

    /** The end of the shown range in seconds (10 until a take is set). [any] */
    double getDisplayEnd() const noexcept { return displayEnd.load (std::memory_order_relaxed); }

    /** Takes over the other view's waveform data, take file and range. [any but the audio thread] */
    void copyFrom (const RecordingThumbnail& other);

    /** The waveform's colour (transparent until set). [message] */
    void setWaveformColour (juce::Colour newColour);

    /** Asks the host for this view's take and offers the copy that a drag hands out: the one
        already made of the same take, else a new one; none while the take is still being
        written. Runs on every mouse press. [message] */
    void prepareDragCopy();

    /** The copy that a drag hands out, or none. [message] */
    juce::File getDragFile() const { return dragCopy.getFile(); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    /** A copy that no drag took is deleted. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    mutable std::mutex takeLock;
    juce::File takeFile; // guarded by takeLock, as are restarts of the thumbnail and drawing it
    /** Written by any thread (the audio thread among them), read by paint and the host. */
    std::atomic<double> displayEnd { 10.0 };

    juce::Colour colour { juce::Colours::transparentBlack };
    WaveformHost* host = nullptr;
    int viewIndex = 0;

    juce::AudioFormatManager formatManager;
    juce::SharedResourcePointer<WaveformReader> reader;
    juce::AudioThumbnail thumbnail { 64, formatManager, *reader };
    DragCopy dragCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingThumbnail)
};

} // namespace tessaroon
