#include "standalone/app/PluginStandaloneApplication.h"

#include "standalone/app/CommandLine.h"
#include "standalone/app/ConsoleLine.h"

#include <editor/EditorFactory.h>

#include <cstdlib>

namespace tessaroon::standalone
{

namespace
{
    /** How long a second launch tries to reach the running program. */
    constexpr int handOverWaitMs = 5000;
    /** How long a quit waits for the run's saves: a disk that does not answer must not keep the
        program from quitting. */
    constexpr int quitSaveLimitMs = 10000;
}

PluginStandaloneApplication::PluginStandaloneApplication() = default;
PluginStandaloneApplication::~PluginStandaloneApplication() = default;

juce::String PluginStandaloneApplication::noDisplayMessage()
{
    return "Tessaroon: no graphical display could be opened (DISPLAY=\""
         + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "\").";
}

void PluginStandaloneApplication::initialise (const juce::String&)
{
    // Without a display JUCE's display list stays empty and no window would ever appear.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        printConsoleLine (noDisplayMessage());
        setApplicationReturnValue (1);
        quit();
        return;
    }

    const auto file = fileArgument (getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory());

    if (! becomeTheRunningProgram (file))
        return;

    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    installEditorFactory();
    mainWindow = std::make_unique<StandaloneFilterWindow> (getApplicationName(), juce::Colour (0xff000000), file);
    triggerAsyncUpdate();
}

bool PluginStandaloneApplication::becomeTheRunningProgram (const juce::String& file)
{
    juce::String note;
    const auto folder = SingleInstance::findFolder (note);

    if (! folder)
    {
        printConsoleLine ("Tessaroon: " + note + "; running without looking for another Tessaroon.");
        return true;
    }

    instance = std::make_unique<SingleInstance> (*folder);

    switch (instance->launch (file, handOverWaitMs))
    {
        case SingleInstance::Launch::first:
            // Listening starts before the window exists: a launch meanwhile is served once the
            // message loop runs, and its file waits for startPlaying.
            if (const auto listening = instance->listen ([this] (const juce::String& message)
                                                         {
                                                             if (mainWindow != nullptr)
                                                                 mainWindow->handleCommandLine (message);
                                                         });
                listening.failed())
                printConsoleLine ("Tessaroon: " + listening.getErrorMessage() + "; later launches start programs of their own.");

            return true;

        case SingleInstance::Launch::handedOver:
            break;

        case SingleInstance::Launch::noAnswer:
            printConsoleLine ("Tessaroon is already running but does not answer; \"" + file + "\" was not handed over.");
            setApplicationReturnValue (1);
            break;
    }

    instance.reset();
    quit();
    return false;
}

void PluginStandaloneApplication::handleAsyncUpdate()
{
    if (mainWindow == nullptr)
        return;

    mainWindow->setWantsKeyboardFocus (false);
    mainWindow->startPlaying();
}

void PluginStandaloneApplication::shutdown()
{
    cancelPendingUpdate();

    if (mainWindow != nullptr)
    {
        using QuitSaves = StandalonePluginHolder::QuitSaves;

        switch (mainWindow->endRunForQuit (quitSaveLimitMs))
        {
            case QuitSaves::done:    break;
            case QuitSaves::failed:  setApplicationReturnValue (1); break;
            case QuitSaves::notDone: exitWithoutTheSaves (mainWindow->getHolder().getHost().getPlugin().workingFolder);
        }
    }

    mainWindow.reset();
    quitSignals.reset();
    instance.reset();
}

void PluginStandaloneApplication::exitWithoutTheSaves (const juce::File& workingFolder)
{
    // Without a logger of its own the program's log is its console.
    juce::Logger::writeToLog ("Tessaroon: the takes were not saved within " + juce::String (quitSaveLimitMs / 1000)
                              + " s of quitting, as the disk does not answer; Tessaroon quits without them. What was "
                                "recorded stays in \"" + workingFolder.getFullPathName() + "\".");

    // The plug-in's teardown would wait for the saves without end, and remove the working
    // folder with the recordings in it: the process ends here. The audio is stopped and the
    // window settings are written; the kernel releases the instance lock.
    std::_Exit (1);
}

} // namespace tessaroon::standalone
