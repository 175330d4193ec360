#pragma once

#include "engine/processor/TakeJobHost.h"

namespace tessaroon
{

/**
    Waits until one take of a recorder is closed and, when asked, copies it into the output folder.

    The take cycle asks for one with a plain request through the processor's job mailbox, whose
    courier builds the job, so that ending a take on the audio thread allocates nothing; the
    output names are built here, on the take lane's thread.

    Each take has a file of its own, which its recorder keeps for the job however late it runs;
    the job lets go of it when it is done. A take whose file could not be written, or that cannot
    be copied, is not saved: the log and the host's status say why, and the pending output name
    stays as it was. A take that lost audio to a recorder that could not keep up is kept as it is,
    with silence in the gaps, and the host hears which take lost how much.

    Threads: built by the mailbox's courier; runJob on the take lane.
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
        bool asked = false;     ///< the take's own Save asked for the save: the user is told of it
    };

    /** How long the job waits for the recorder to close the take before it gives up on it. */
    static constexpr int closeTimeoutMs = 60000;

    /** Works on the host's recorders and naming; the host must outlive the job. */
    StopRecorder (TakeJobHost& host, const Request& request);

    /** Waits until the take is closed and saves it when asked. [job] */
    JobStatus runJob() override;

    /** Waits until take `generation` of recorder is closed, up to closeTimeoutMs, in short slices
        so that a job asked to stop returns at once (pending then). [job] */
    static AudioRecorder::Outcome waitForClose (AudioRecorder& recorder, AudioRecorder::Generation generation);

private:
    /** Copies the take into the output folder; the file it was saved as, or none. */
    juce::File save (AudioRecorder& recorder);
    void reportNotSaved (const juce::String& why) const;
    /** Tells the host when the take lost audio; `saved` is its copy, if it was saved. */
    void reportLostAudio (const AudioRecorder::LostAudio& lost, const juce::File& saved) const;
    /** "take <generation> of recorder <index>" */
    juce::String describeTake() const;

    TakeJobHost& host;
    Request pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopRecorder)
};

} // namespace tessaroon
