#include "engine/processor/StopRecorder.h"

#include "engine/processor/MyPluginProcessor.h"

namespace tessaroon
{

namespace
{
    constexpr int waitSliceMs = 50;

    /** Writes the whole of input into target, which exists already (a claimed name) or is
        created; what target held before is replaced. */
    bool copyInto (juce::FileInputStream& input, const juce::File& target)
    {
        target.getParentDirectory().createDirectory();
        juce::FileOutputStream output (target);

        if (output.failedToOpen() || ! output.setPosition (0) || output.truncate().failed())
            return false;

        const auto length = input.getTotalLength();

        if (output.writeFromInputStream (input, -1) != length)
            return false;

        output.flush();
        return output.getStatus().wasOk();
    }

    juce::String describe (AudioRecorder::Outcome outcome)
    {
        switch (outcome)
        {
            case AudioRecorder::Outcome::failed:     return "its file could not be written";
            case AudioRecorder::Outcome::superseded: return "a newer take has replaced it";
            case AudioRecorder::Outcome::pending:    return "it was not closed in time";
            case AudioRecorder::Outcome::complete:   break;
        }

        return "it is complete";
    }
}

StopRecorder::StopRecorder (MyPluginProcessor& owner, const Request& request)
    : juce::ThreadPoolJob ("StopRecorder"), processor (owner), pending (request)
{
}

juce::ThreadPoolJob::JobStatus StopRecorder::runJob()
{
    auto& recorder = processor.takeCycle.getRecorder (pending.recorderIndex);
    recorder.stop (pending.generation);

    const auto outcome = waitForClose (recorder);

    if (pending.save)
    {
        if (outcome == AudioRecorder::Outcome::complete)
            save (recorder);
        else
            logNotSaved (describe (outcome));
    }

    processor.takeCycle.takeSettled (pending.recorderIndex, pending.generation);
    return jobHasFinished;
}

AudioRecorder::Outcome StopRecorder::waitForClose (AudioRecorder& recorder)
{
    for (int waited = 0; waited < closeTimeoutMs && ! shouldExit(); waited += waitSliceMs)
    {
        const auto outcome = recorder.waitUntilClosed (pending.generation, waitSliceMs);

        if (outcome != AudioRecorder::Outcome::pending)
            return outcome;
    }

    return AudioRecorder::Outcome::pending;
}

void StopRecorder::save (AudioRecorder& recorder)
{
    juce::FileInputStream input (recorder.getFile());

    if (input.failedToOpen())
        return logNotSaved ("its file cannot be read");

    const auto target = tessaroon::claimOutputFile (processor.getOutputFolder (pending.bpm), processor.getFileNamePrefix(),
                                                    processor.getFileNameSuffix (pending.bars, pending.bpm),
                                                    tessaroon::Numbering::alwaysFrom000, pending.overwrite);

    // The take must still be in the file after the copy: a newer take of the recorder may have
    // begun to replace it meanwhile.
    if (copyInto (input, target) && recorder.holdsTake (pending.generation))
    {
        processor.setPendingOutputFile (target);
        return;
    }

    target.deleteFile();
    logNotSaved ("it could not be copied to " + target.getFullPathName());
}

void StopRecorder::logNotSaved (const juce::String& why) const
{
    juce::Logger::writeToLog ("StopRecorder: take " + juce::String (pending.generation) + " of recorder "
                              + juce::String (pending.recorderIndex) + " not saved: " + why);
}

} // namespace tessaroon
