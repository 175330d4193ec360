#pragma once

#include "standalone/app/QuitSignals.h"
#include "standalone/app/SingleInstance.h"
#include "standalone/app/StandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessaroon::standalone
{

/**
    The program: one running instance per user with one window.

    At start it needs a display (without one it says so and exits with 1). A second launch
    hands its file (or nothing) to the running program, which plays it and comes to the front,
    and exits without a window; when the running program does not answer it says so and exits
    with 1. The first launch listens for such hand-overs, builds the window, and once the message
    loop runs starts the audio and plays its own file. SIGINT, SIGTERM and SIGHUP quit it as the
    close button does; a quit saves the running take as a stop of the transport would.

    All on the message thread.
*/
class PluginStandaloneApplication : public juce::JUCEApplication, private juce::AsyncUpdater
{
public:
    PluginStandaloneApplication();
    ~PluginStandaloneApplication() override;

    const juce::String getApplicationName() override { return "Tessaroon"; }
    /** The project's version, as everywhere else (the About layer, the plug-ins). */
    const juce::String getApplicationVersion() override { return TESSAROON_VERSION; }
    /** The program keeps one instance per user itself: JUCE's lock is shared by all users and
        its hand-over does nothing on Linux. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    /** Ends the run, so that the running take is saved as a stop of the transport would save
        it (the window hides, its settings are written and the audio stops first), and waits up
        to 10 s for the saves; then deletes the window and lets the next launch be the running
        program. A save that failed has been reported in the log, which is the console, and makes
        the exit status 1. Saves not done in time are reported there too, and the program exits
        at once with 1, leaving the recordings in the working folder. Every way of quitting ends
        here: the close button, SIGTERM and SIGHUP (systemRequestedQuit), SIGINT. */
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

    /** The line printed when no display can be opened. */
    static juce::String noDisplayMessage();

private:
    /** True when this process goes on as the running program; otherwise the file has been
        handed over, or could not be, and the program is quitting. */
    bool becomeTheRunningProgram (const juce::String& file);
    void handleAsyncUpdate() override;
    /** Says that the saves of a quit were not done in time and ends the process. */
    [[noreturn]] static void exitWithoutTheSaves (const juce::File& workingFolder);

    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStandaloneApplication)
};

} // namespace tessaroon::standalone
