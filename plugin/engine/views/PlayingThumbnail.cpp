/*
 * Draws one slot's waveform through an AudioThumbnail fed by a shared WaveformReader, with a
 * cursor at the play position. Mouse presses go through DragCopy and dropped files go to the host.
 * A press runs pressStarted and prepareDragCopy, then drags, then pressEnded, so a copy is made on
 * the press, handed out at most once and deleted on release if no drag took it. Start and end are
 * separate relaxed atomics, so a reader may pair a new start with an old end.
 */
#include "engine/views/PlayingThumbnail.h"

#include "engine/views/WaveformLayout.h"

namespace tessaroon
{

PlayingThumbnail::PlayingThumbnail (juce::AudioFormatManager& formats) : formatManager (formats)
{
    cursor.setFill (juce::Colours::white.withAlpha (0.85f));
    addAndMakeVisible (cursor);
}

PlayingThumbnail::~PlayingThumbnail() = default;

void PlayingThumbnail::setHost (WaveformHost* newHost, int slot) noexcept
{
    host = newHost;
    playerSlot = slot;
}

void PlayingThumbnail::setWaveformColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void PlayingThumbnail::setFile (const juce::File& file, double lengthSeconds)
{
    if (file.isDirectory())
        return;

    setPlayPosition (0.0);
    shownFile = file;
    // The same path may hold new audio: nothing cached for it may be used.
    reader->clear();
    thumbnail.setSource (new juce::FileInputSource (file));

    // With -1 the length is whatever the thumbnail reports at this moment; for any length of 0 or
    // more the shown range starts at 0.
    const auto length = lengthSeconds == -1.0 ? thumbnail.getTotalLength() : lengthSeconds;
    setDisplayRange (length < 0.0 ? length : 0.0, length);
}

void PlayingThumbnail::clear()
{
    setPlayPosition (0.0);
    shownFile = juce::File();
    thumbnail.clear();
    setDisplayRange (0.0, 0.0);
    repaint();
}

void PlayingThumbnail::setDisplayRange (double start, double end) noexcept
{
    displayStart.store (start, std::memory_order_relaxed);
    displayEnd.store (end, std::memory_order_relaxed);
}

void PlayingThumbnail::updateCursor()
{
    const auto bounds = WaveformLayout::cursorBounds (getPlayPosition(), getDisplayStart(), getDisplayEnd(), getWidth(),
                                                      getHeight());
    cursor.setRectangle (juce::Parallelogram<float> (bounds));
    repaint();
}

void PlayingThumbnail::prepareDragCopy()
{
    // Without a host, DragCopy is not updated, so a copy offered earlier stays offered.
    if (host != nullptr)
        dragCopy.update (*host, host->getPlayerDragSource (playerSlot), formatManager);
}

void PlayingThumbnail::mouseDown (const juce::MouseEvent&)
{
    // Clears the once-per-press flag before the copy is prepared, so this press's first drag can
    // hand the copy out.
    dragCopy.pressStarted();
    prepareDragCopy();
}

void PlayingThumbnail::mouseDrag (const juce::MouseEvent&)
{
    // Called on every drag event; DragCopy hands the copy out only on the first one of a press.
    dragCopy.startExternalDrag (*this);
}

void PlayingThumbnail::mouseUp (const juce::MouseEvent&)
{
    dragCopy.pressEnded();
}

void PlayingThumbnail::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (colour);

    // Nothing is drawn until the thumbnail knows a length above 0, so an empty or cleared slot
    // stays transparent.
    if (thumbnail.getTotalLength() > 0.0)
        thumbnail.drawChannels (g, WaveformLayout::waveformArea (getLocalBounds()), getDisplayStart(), getDisplayEnd(), 1.0f);
}

bool PlayingThumbnail::isInterestedInFileDrag (const juce::StringArray& files)
{
    const auto ownCopy = getDragFile();
    // Refuses only when the first file is the view's own copy, so dragging it back onto the view
    // does not load it; with no copy every drop is accepted.
    return files.isEmpty() || ownCopy == juce::File() || juce::File (files[0]) != ownCopy;
}

void PlayingThumbnail::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        return;

    droppedPath = files[0];

    if (host != nullptr)
        host->loadDroppedFile (playerSlot, juce::File (droppedPath));
}

} // namespace tessaroon
