#include "engine/processor/StopRecorder.h"

#include "engine/processor/JobLane.h"

namespace tessaroon
{

namespace
{
    constexpr int waitSliceMs = 50;

    /** Writes the whole of input into target, which exists already (a claimed name) or is
        created; what target held before is replaced. The reason when that fails. */
    juce::Result copyInto (juce::FileInputStream& input, const juce::File& target)
    {
        target.getParentDirectory().createDirectory();
        juce::FileOutputStream output (target);

        if (output.failedToOpen() || ! output.setPosition (0) || output.truncate().failed())
            return juce::Result::fail (output.getStatus().getErrorMessage());

        const auto length = input.getTotalLength();

        if (output.writeFromInputStream (input, -1) != length)
            return juce::Result::fail ("the disk may be full");

        output.flush();
        return output.getStatus().wasOk() ? juce::Result::ok() : juce::Result::fail (output.getStatus().getErrorMessage());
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

    if (pending.save)
    {
        if (outcome == AudioRecorder::Outcome::complete)
            save (recorder);
        else
            reportNotSaved (outcome == AudioRecorder::Outcome::pending ? "it was not closed in time"
                                                                       : "its file could not be written");
    }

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

void StopRecorder::save (AudioRecorder& recorder)
{
    const auto source = recorder.getTakeFile (pending.generation);
    juce::FileInputStream input (source);

    if (input.failedToOpen())
        return reportNotSaved ("its file " + source.getFullPathName() + " cannot be read");

    const auto target = host.claimTakeFile (pending.bars, pending.bpm, pending.overwrite);
    const auto copied = copyInto (input, target);

    if (copied.wasOk())
        return host.takeSaved (target);

    if (! pending.overwrite)
        target.deleteFile();

    reportNotSaved ("it could not be written to " + target.getFullPathName() + ": " + copied.getErrorMessage());
}

void StopRecorder::reportNotSaved (const juce::String& why) const
{
    host.takeNotSaved ("take " + juce::String (pending.generation) + " of recorder " + juce::String (pending.recorderIndex)
                       + " not saved: " + why);
}

} // namespace tessaroon
