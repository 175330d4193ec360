/*
 * Draws one take's waveform and hands out a drag copy of it. The recorders' writer threads feed
 * the waveform and set the take, while the message thread draws and handles the mouse. One mutex
 * keeps the take file, restarts of the waveform and drawing apart. The shown range end is an
 * atomic, so any thread can move it. A press asks the host for a drag copy, a drag offers it and a
 * release ends the press.
 */
#include "engine/views/RecordingThumbnail.h"

#include "engine/views/WaveformLayout.h"

namespace tessaroon
{

RecordingThumbnail::RecordingThumbnail()
{
    // The thumbnail member reads take files through this manager, so the basic formats must be
    // registered before any take is shown.
    formatManager.registerBasicFormats();
}

RecordingThumbnail::~RecordingThumbnail() = default;

void RecordingThumbnail::setHost (WaveformHost* newHost, int index) noexcept
{
    host = newHost;
    viewIndex = index;
}

void RecordingThumbnail::setTake (const juce::File& file, double lengthSeconds)
{
    {
        const std::lock_guard<std::mutex> guard (takeLock);
        takeFile = file;
    }

    // This runs outside the lock because displayEnd is atomic and needs no lock.
    setDisplayEnd (lengthSeconds);
}

void RecordingThumbnail::restartWaveform (int numChannels, double sampleRate)
{
    const std::lock_guard<std::mutex> guard (takeLock);
    thumbnail.reset (numChannels, sampleRate);
}

void RecordingThumbnail::setDisplayEnd (double lengthSeconds) noexcept
{
    displayEnd.store (lengthSeconds, std::memory_order_relaxed);
}

juce::File RecordingThumbnail::getTakeFile() const
{
    const std::lock_guard<std::mutex> guard (takeLock);
    return takeFile;
}

void RecordingThumbnail::copyFrom (const RecordingThumbnail& other)
{
    if (&other == this)
        return;

    juce::MemoryOutputStream data;
    // The other view's data and file are read before this view's lock is taken, so the two views'
    // locks are never held together.
    other.thumbnail.saveTo (data);
    juce::MemoryInputStream input (data.getData(), data.getDataSize(), false);
    const auto otherFile = other.getTakeFile();

    {
        const std::lock_guard<std::mutex> guard (takeLock);
        thumbnail.loadFrom (input);
        takeFile = otherFile;
    }

    setDisplayEnd (other.getDisplayEnd());
}

void RecordingThumbnail::setWaveformColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void RecordingThumbnail::prepareDragCopy()
{
    // Without a host (before setHost) a press offers nothing to drag.
    if (host != nullptr)
        dragCopy.update (*host, host->getRecordingDragSource (viewIndex), formatManager);
}

void RecordingThumbnail::mouseDown (const juce::MouseEvent&)
{
    dragCopy.pressStarted();
    prepareDragCopy();
}

void RecordingThumbnail::mouseDrag (const juce::MouseEvent&)
{
    dragCopy.startExternalDrag (*this);
}

void RecordingThumbnail::mouseUp (const juce::MouseEvent&)
{
    dragCopy.pressEnded();
}

void RecordingThumbnail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (colour);

    // The lock keeps a restartWaveform on a writer thread from resetting the thumbnail while it
    // draws. A total length of zero means no take yet, so nothing is drawn.
    const std::lock_guard<std::mutex> guard (takeLock);

    if (thumbnail.getTotalLength() > 0.0)
        thumbnail.drawChannels (g, WaveformLayout::waveformArea (getLocalBounds()), 0.0, getDisplayEnd(), 1.0f);
}

} // namespace tessaroon
