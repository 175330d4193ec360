#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Stand-ins for classes that later parts of the program build: the overlay dialog and its
    contents, the settings page and the two look-and-feels, which the processor owns, and the
    job that loads a file into the player. Each has the construction and destruction point of
    the class it stands for; none draws or loads anything yet.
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

/** The job that loads an audio file into the player: it loads nothing yet. */
class LoadFile : public juce::ThreadPoolJob
{
public:
    /** bpm -2 asks for tempo detection, -1 for none. */
    LoadFile (const juce::File& fileToLoad, double bpmToUse, bool canUndo)
        : juce::ThreadPoolJob ("LoadFile"), file (fileToLoad), bpm (bpmToUse), undoable (canUndo)
    {
    }

    JobStatus runJob() override { return jobHasFinished; }

    const juce::File file;
    const double bpm;
    const bool undoable;
};

} // namespace tessaroon::placeholder
