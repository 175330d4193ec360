#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessaroon
{

/** The file and folder choosers of the editor and the settings page, without a modal loop.

    Its owner (a view or a page) holds one for as long as a chooser may be open: deleting it
    closes the chooser and its callback never runs. Tests install a maker that gives scripted
    choosers instead of the desktop's.

    Message thread only. */
class FileDialogs
{
public:
    /** Called once, on the message thread: the chosen file or folder, or a default-constructed
        File when the user cancelled. */
    using Callback = std::function<void (const juce::File& chosen)>;

    virtual ~FileDialogs() = default;

    /** An existing file matching patterns (e.g. "*.wav;*.mp3"), starting in start. */
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& start,
                                   const juce::String& patterns, Callback callback);

    /** An existing folder, starting in start. */
    virtual void chooseFolder (const juce::String& title, const juce::File& start, Callback callback);

    /** The desktop's choosers, or what the installed maker gives. */
    static std::unique_ptr<FileDialogs> create();

    using Maker = std::function<std::unique_ptr<FileDialogs>()>;
    /** Replaces the desktop's choosers for every later create(); an empty maker restores them. */
    static void setMaker (Maker maker);

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& patterns,
                 int flags, Callback callback);

    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace tessaroon
