/*
 * Routes each recorder's opened takes and written frames into two thumbnail views, under one mutex
 * that both writer threads take. A take is known by its recorder and generation. Opening a take of
 * a different recorder first copies the running view into the previous view. Frames are added only
 * to the view whose take id matches, and others are dropped.
 */
#include "engine/views/RecordingWaveformFeed.h"

namespace tessaroon
{

RecordingWaveformFeed::RecordingWaveformFeed (RecordingThumbnail& runningTakeView, RecordingThumbnail& previousTakeView)
    : runningView (runningTakeView), previousView (previousTakeView)
{
}

void RecordingWaveformFeed::takeOpened (const AudioRecorder& recorder, const AudioRecorder::OpenedTake& take)
{
    const std::lock_guard<std::mutex> guard (lock);

    // A new take of the same recorder replaces a take that was dropped: the previous view keeps
    // what it shows.
    if (runningTake.recorder != nullptr && runningTake.recorder != &recorder)
    {
        previousView.copyFrom (runningView);
        previousTake = runningTake;
    }

    runningTake = { &recorder, take.generation };
    runningView.restartWaveform (take.numChannels, take.sampleRate);
    // The length in seconds is samples over the rate: for example, 96000 samples at 48000 Hz gives
    // 2.0.
    runningView.setTake (take.file, static_cast<double> (take.lengthInSamples) / take.sampleRate);
}

void RecordingWaveformFeed::framesWritten (const AudioRecorder& recorder, AudioRecorder::Generation generation,
                                           juce::int64 position, const juce::AudioBuffer<float>& frames, int numFrames)
{
    const std::lock_guard<std::mutex> guard (lock);
    const TakeId id { &recorder, generation };

    if (id == runningTake)
        runningView.getThumbnail().addBlock (position, frames, 0, numFrames);
    else if (id == previousTake)
        previousView.getThumbnail().addBlock (position, frames, 0, numFrames);
}

} // namespace tessaroon
