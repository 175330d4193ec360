#pragma once

#include "standalone/holder/StandaloneComponent.h"
#include "standalone/holder/StandalonePluginHolder.h"

#include <DialogComponentText.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessaroon::standalone
{

/**
    The program's one window: it owns the plug-in holder, shows the plug-in's editor inside a
    StandaloneComponent, keeps its position and size in the Host's window values, and, once the
    message loop runs, connects the audio device to the Host and either plays the file the
    program was started with or just starts the transport.

    Teardown, in this order: the "Audio Settings" dialog closes, the window settings are
    written, the device stops and is closed and the Host is detached from the player, the
    content and then the editor go, and last the holder (the Host with the plug-in, the player,
    the device manager). A quit takes the first three steps before, hides the window and ends the
    run, so that the running take is saved before the plug-in goes (endRunForQuit).

    All on the message thread.
*/
class StandaloneFilterWindow : public juce::DocumentWindow
{
public:
    /** Builds the holder (devices, Host, plug-in, window settings), the editor and the content,
        and shows the window where it was, or centred. fileToPlay is an absolute path or empty;
        deviceTypes, when given, replace the system's device types. [message] */
    StandaloneFilterWindow (const juce::String& title, juce::Colour background, const juce::String& fileToPlay,
                            StandalonePluginHolder::DeviceTypes deviceTypes = {});
    ~StandaloneFilterWindow() override;

    void resized() override;
    void moved() override;
    /** Quits the program. */
    void closeButtonPressed() override;

    /** The program quits: the window hides, the window settings are written, the audio stops
        and the run ends with its saves, waited for up to limitMs (see
        StandalonePluginHolder::endRunForQuit). [message] */
    StandalonePluginHolder::QuitSaves endRunForQuit (int limitMs);

    /** The device runs the Host from here on; the file given at start is played, or the
        transport just runs (also when the file is refused, after its message). [message] */
    void startPlaying();
    /** A file handed over by a second launch (absolute, or empty): once started it is played,
        and the window comes to the front in any case; before, it waits for startPlaying. [message] */
    void handleCommandLine (const juce::String& fileToPlay);

    /** Shows a message to the user in the plug-in's overlay dialog. [message] */
    void showMessage (const juce::String& text);

    bool isStarted() const noexcept { return started; }
    StandalonePluginHolder& getHolder() noexcept { return *holder; }
    StandaloneComponent* getStandaloneComponent() const;
    juce::AudioProcessorEditor* getPluginEditor() const noexcept { return pluginEditor.get(); }
    /** The content that carries showMessage's text in the overlay dialog. */
    PluginParameters::DialogComponentText& getMessageText() noexcept { return messageText; }

    /** Bounds the window takes at start-up for the saved values, on the current displays. */
    static juce::Rectangle<int> startBounds (int x, int y, int width, int height);

private:
    void createContent();
    /** Closes the "Audio Settings" dialog, writes the window settings and stops the audio, once. */
    void stopAudioKeepingSettings();
    /** Queues the file's load, or shows why it cannot be played; true when queued. */
    bool playFile (const juce::String& path);

    juce::String commandLine;
    bool started = false;
    bool audioStopped = false;
    PluginParameters::DialogComponentText messageText;
    std::unique_ptr<StandalonePluginHolder> holder;
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

} // namespace tessaroon::standalone
