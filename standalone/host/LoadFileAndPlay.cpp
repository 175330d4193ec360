/*
 * Plays an audio file handed to the standalone program. create checks the path on the message
 * thread, marks the host as loading, mutes the click and gives a job to the host's queue. runJob
 * then stops the transport, loads the file into the plug-in and ends the load. On success it asks
 * the host to restart and play; on failure it returns to playing only if playback was running
 * before. Every refusal is printed to stderr as a single line.
 */
#include "standalone/host/LoadFileAndPlay.h"

#include "standalone/host/Host.h"
#include "standalone/host/PlayableFile.h"

#include <cstdio>

using namespace PluginParameters;

namespace tessaroon::standalone
{

namespace
{
    void printError (const juce::String& line)
    {
        // Writes the line with its newline and flushes, so the message is out before the caller
        // goes on.
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
        std::fflush (stderr);
    }
}

LoadFileAndPlay::LoadFileAndPlay (Host& h, const juce::File& f)
    : juce::ThreadPoolJob ("LoadFile"), host (h), file (f)
{
}

juce::Result LoadFileAndPlay::create (Host& host, const juce::String& path)
{
    // Runs on the message thread only, because it touches the plug-in's parameters and folder
    // setting directly.
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    auto& plugin = host.getPlugin();
    // An empty path becomes a default File, which does not exist. checkPlayable then fails with
    // "no such file." and the quoted path in the printed line is empty.
    const auto file = path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (const auto check = checkPlayable (file, plugin.formatManager); check.failed())
    {
        const auto line = cannotPlayMessage (path, check.getErrorMessage());
        printError (line);
        return juce::Result::fail (line);
    }

    // Comes only after the check has passed, so a refused path leaves the host and the plug-in
    // unchanged.
    host.beginLoad();
    plugin.addFileDefaultFolder = file.getParentDirectory().getFullPathName();

    // Host and editor see the click muted; the click's own reaction does not run.
    plugin.click->mute = true;
    plugin.click->getParam (Click::muteIndex)->notifyValueChanged (false, ChangeSource::program);

    // If the host does not take the job, the load begun above is ended at once and the transport
    // is kept as it is.
    if (! host.queueLoad (std::unique_ptr<LoadFileAndPlay> (new LoadFileAndPlay (host, file))))
        host.endLoad (Host::TransportAfterLoad::keep);

    return juce::Result::ok();
}

juce::ThreadPoolJob::JobStatus LoadFileAndPlay::runJob()
{
    auto& transport = host.getTransport();
    // Read before the stop request, so a failed load resumes playing only when the transport was
    // playing when the job began.
    const bool wasPlaying = transport.isPlaying();
    transport.requestPlaying (false);

    auto toLoad = file;
    using After = Host::TransportAfterLoad;

    if (host.getPlugin().loadFile (toLoad, nullptr, 1, -1, -2.0))
    {
        host.endLoad (After::restartAndPlay);
    }
    else
    {
        printError (cannotPlayMessage (file.getFullPathName(), "its audio could not be loaded."));
        host.endLoad (wasPlaying ? After::play : After::keep);
    }

    return jobHasFinished;
}

} // namespace tessaroon::standalone
