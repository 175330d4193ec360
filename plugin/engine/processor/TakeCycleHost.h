#pragma once

#include "engine/processor/StopRecorder.h"

namespace tessaroon
{

/**
    What the take cycle needs from the engine around it: handing a take to the player, asking
    for a take's job, and the output names and reports that the job needs. The processor answers
    it, so the cycle sits below the processor and can be run without one.
*/
class TakeCycleHost
{
public:
    virtual ~TakeCycleHost() = default;

    /** The finished take of recorder `recorderIndex` goes into the player. [audio] */
    virtual void handTakeToPlayer (bool tooShort, int recorderIndex) = 0;

    /** A take could not begin (takesDropped counts it): asks for the report. Never waits. [audio] */
    virtual void takeDropped() noexcept = 0;

    /** Asks for a StopRecorder job; false when it could not be asked for. Never waits. [audio] */
    virtual bool requestTakeJob (const StopRecorder::Request& request) = 0;

    /** Claims the output name for a take of `bars` bars at `bpm`. [job] */
    virtual OutputClaim claimTakeFile (int bars, double bpm, bool overwrite) = 0;

    /** A take was saved as `file`. [job] */
    virtual void takeSaved (const juce::File& file) = 0;

    /** A take that its own Save asked for was saved as `file`: the user is told. [job] */
    virtual void askedTakeSaved (const juce::File& file) = 0;

    /** A take that was to be saved was not; `message` says which and why. [job] */
    virtual void takeNotSaved (const juce::String& message) = 0;

    /** A take kept its length but not all its audio; `message` says which and how much. [job] */
    virtual void takeNotWhole (const juce::String& message) = 0;
};

} // namespace tessaroon
