#include "engine/processor/StopRecorder.h"

#include "engine/threads/JobLane.h"

#include <CheckedFileOutput.h>

namespace tessaroon
{

namespace
{
    constexpr int waitSliceMs = 50;

    /** ": " and the reason of a failure, or nothing when none is known. */
    juce::String reasonFor (const juce::Result& result)
    {
        return result.failed() ? ": " + result.getErrorMessage() : juce::String();
    }
}

StopRecorder::StopRecorder (TakeJobHost& jobHost, const Request& request)
    : juce::ThreadPoolJob ("StopRecorder"), host (jobHost), pending (request)
{
}

juce::ThreadPoolJob::JobStatus StopRecorder::runJob()
{
    // The take cycle ends the take itself (it may still give it the sample after its boundary);
    // the job only waits for the writer to close it.
    auto& recorder = host.recorderFor (pending.recorderIndex);
    const auto outcome = waitForClose (recorder, pending.generation);
    const bool closed = outcome == AudioRecorder::Outcome::complete;
    juce::File saved;

    if (pending.save)
    {
        if (closed)
            saved = save (recorder);
        else if (outcome == AudioRecorder::Outcome::pending)
            reportNotSaved ("it was not closed in time");
        else
            reportNotSaved ("its file could not be written" + reasonFor (recorder.getWriteResult (pending.generation)));
    }

    // A take that was to be saved and was not has been reported already.
    if (closed && (saved != juce::File() || ! pending.save))
        reportLostAudio (recorder.getLostAudio (pending.generation), saved);

    recorder.release (pending.generation);
    host.takeSettled (pending.recorderIndex, pending.generation);
    return jobHasFinished;
}

AudioRecorder::Outcome StopRecorder::waitForClose (AudioRecorder& recorder, AudioRecorder::Generation generation)
{
    for (int waited = 0; waited < closeTimeoutMs && ! JobLane::stopRequested(); waited += waitSliceMs)
    {
        const auto outcome = recorder.waitUntilClosed (generation, waitSliceMs);

        if (outcome != AudioRecorder::Outcome::pending)
            return outcome;
    }

    return AudioRecorder::Outcome::pending;
}

juce::File StopRecorder::save (AudioRecorder& recorder)
{
    const auto source = recorder.getTakeFile (pending.generation);
    juce::FileInputStream input (source);

    if (input.failedToOpen())
    {
        reportNotSaved ("its file " + source.getFullPathName() + " cannot be read");
        return {};
    }

    const auto claim = host.claimTakeFile (pending.bars, pending.bpm, pending.overwrite);
    const auto copied = claim.result.failed() ? claim.result : PluginParameters::copyStreamReplacing (input, claim.file);

    if (copied.wasOk())
    {
        host.takeSaved (claim.file);

        if (pending.asked)
            host.askedTakeSaved (claim.file);

        return claim.file;
    }

    // The name this save created goes back; any other file still holds what it held.
    claim.giveBack();
    reportNotSaved ("it could not be written to " + claim.file.getFullPathName() + ": " + copied.getErrorMessage());
    return {};
}

void StopRecorder::reportNotSaved (const juce::String& why) const
{
    host.takeNotSaved (describeTake() + " not saved: " + why);
}

void StopRecorder::reportLostAudio (const AudioRecorder::LostAudio& lost, const juce::File& saved) const
{
    if (lost.frames <= 0)
        return;

    // A loss too short to show in hundredths of a second is counted in samples.
    const auto amount = lost.seconds >= 0.01 ? juce::String (lost.seconds, 2) + " s" : juce::String (lost.frames) + " samples";
    const auto take = saved != juce::File() ? saved.getFullPathName() : describeTake();
    host.takeNotWhole (take + ": " + amount + " lost (the disk could not keep up)");
}

juce::String StopRecorder::describeTake() const
{
    return "take " + juce::String (pending.generation) + " of recorder " + juce::String (pending.recorderIndex);
}

} // namespace tessaroon
