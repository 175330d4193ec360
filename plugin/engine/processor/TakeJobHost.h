#pragma once

#include "engine/files/OutputNaming.h"
#include "engine/recording/AudioRecorder.h"

namespace tessaroon
{

/**
    What a StopRecorder job needs from the engine: the recorders, the output names, and where
    to report what became of a take. The take cycle answers it, so the job sits below the
    processor and can be run without one.

    Threads: every call comes from the take lane's thread.
*/
class TakeJobHost
{
public:
    virtual ~TakeJobHost() = default;

    /** Recorder 0 or 1. [job] */
    virtual AudioRecorder& recorderFor (int index) = 0;

    /** Claims the output name for a take of `bars` bars at `bpm`: the next free numbered name, or
        the plain one with overwrite; or why none could be claimed. [job] */
    virtual OutputClaim claimTakeFile (int bars, double bpm, bool overwrite) = 0;

    /** A take was saved as `file`. [job] */
    virtual void takeSaved (const juce::File& file) = 0;

    /** A take that its own Save asked for was saved as `file`: the user is told. [job] */
    virtual void askedTakeSaved (const juce::File& file) = 0;

    /** A take that was to be saved was not; `message` says which and why. [job] */
    virtual void takeNotSaved (const juce::String& message) = 0;

    /** A take kept its length but not all its audio; `message` says which and how much. [job] */
    virtual void takeNotWhole (const juce::String& message) = 0;

    /** The job is done with take `generation` of recorder `index`. [job] */
    virtual void takeSettled (int index, AudioRecorder::Generation generation) = 0;
};

} // namespace tessaroon
