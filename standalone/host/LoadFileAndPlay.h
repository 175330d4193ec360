#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::standalone
{

class Host;

/**
    Plays an audio file given to the program (its command line, or a second launch): the file
    goes into the plug-in's player and the transport starts again from position 0.

    create checks the file on the message thread before it changes anything, then stops the
    plug-in's runs (startButton off), mutes the click and queues the job on the Host's pool; the
    job loads the file while the transport stands, restarts it at 0 and lets the plug-in run
    again. A load that fails in the job leaves the transport and startButton as they were.
*/
class LoadFileAndPlay : public juce::ThreadPoolJob
{
public:
    /** Checks path (relative paths count from the current folder) and, when it names a file
        the program can play, prepares and queues its load. Otherwise prints "Tessaroon: Cannot
        play "<path>": <reason>" to stderr, changes nothing and returns that line as the
        failure. [message] */
    static juce::Result create (Host& host, const juce::String& path);

    /** Loads the file; the next block restarts the transport and restores startButton. [job] */
    JobStatus runJob() override;

private:
    LoadFileAndPlay (Host& host, const juce::File& file);

    Host& host;
    const juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadFileAndPlay)
};

} // namespace tessaroon::standalone
