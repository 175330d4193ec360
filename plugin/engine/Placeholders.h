#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    Stand-ins for classes the processor owns but later parts of the program build: the overlay
    dialog and its contents, the settings page, the two look-and-feels and the waveform views.
    Each has the construction and destruction point of the class it stands for, and the few
    members the engine sets; none draws anything yet.
*/
namespace tessaroon::placeholder
{

/** The overlay dialog the editor shows. */
class DialogComponent : public juce::Component
{
};

/** The MIDI-learn panel shown in the dialog. */
class MidiControlComponent : public juce::Component
{
};

/** The dialog's text content (messages, busy text). */
class DialogComponentText : public juce::Component
{
};

/** The settings page. */
class SettingsComponent : public juce::Component
{
};

/** The look-and-feel of the dialog's buttons and of the MIDI-learn menu. */
class MinimalFeel : public juce::LookAndFeel_V4
{
};

/** The plug-in's look-and-feel (the MIDI-learn panel's). */
class MyLookAndFeel : public juce::LookAndFeel_V4
{
};

/** A take's waveform view: view 0 the running take, view 1 the previous one. */
class RecordingThumbnail : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** End of the shown range in seconds. [message, audio while stopped] */
    double displayEnd = 10.0;
    /** The take file of the recorder whose take the view shows. */
    juce::File takeFile;
};

/** A player slot's waveform view and drop target. */
class PlayingThumbnail : public juce::Component
{
public:
    /** Receives the view's events: code 0 a file was dropped, 1 the mouse was pressed. [message] */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void playingThumbnailEvent (PlayingThumbnail* view, int code) = 0;
    };

    /** Adds a listener once (not owned). [message] */
    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }

    /** The playing position in seconds. [audio writes, any reads] */
    void setPlayPosition (double seconds) noexcept { playPosition.store (seconds, std::memory_order_relaxed); }
    double getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }
    /** The end of the shown range in seconds. [message] */
    double getDisplayEnd() const noexcept { return displayEnd; }

    double displayStart = 0.0;
    double displayEnd = 0.0;

private:
    juce::Array<Listener*> listeners;
    std::atomic<double> playPosition { 0.0 };
};

} // namespace tessaroon::placeholder
