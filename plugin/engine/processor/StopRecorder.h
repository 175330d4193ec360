#pragma once

#include "engine/recording/AudioRecorder.h"

namespace tessaroon
{

class MyPluginProcessor;

/**
    Closes one take of a recorder and, when asked, copies it into the output folder.

    The take cycle asks for one with a plain request through the processor's job mailbox, whose
    courier builds the job, so that ending a take on the audio thread allocates nothing; the
    output names are built here, on the pool's thread.

    The job acts only on the take it was queued for: a take that a newer one has replaced, or whose
    file could not be written, is not saved, and the pending output name stays as it was.

    Threads: built by the mailbox's courier; runJob on the pool.
*/
class StopRecorder : public juce::ThreadPoolJob
{
public:
    /** Which take to close, and what to do with it. */
    struct Request
    {
        int recorderIndex = 0;
        AudioRecorder::Generation generation = 0;
        bool save = false;      ///< copy the take into the output folder
        bool overwrite = false; ///< use the plain name even when it exists
        int bars = 0;           ///< the take's bar count, for its name
        double bpm = -1.0;      ///< the take's tempo, for its folder and name
    };

    /** How long the job waits for the recorder to close the take before it gives up on it. */
    static constexpr int closeTimeoutMs = 60000;

    /** Works on the processor's recorders and naming; both must outlive the job. */
    StopRecorder (MyPluginProcessor& owner, const Request& request);

    /** Stops the take, waits until its file is closed and saves it when asked. [job] */
    JobStatus runJob() override;

private:
    /** Waits in short slices, so that a pool being shut down is not held up. */
    AudioRecorder::Outcome waitForClose (AudioRecorder& recorder);
    void save (AudioRecorder& recorder);
    void logNotSaved (const juce::String& why) const;

    MyPluginProcessor& processor;
    Request pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopRecorder)
};

} // namespace tessaroon
