#pragma once

#include "engine/recording/AudioRecorder.h"
#include "engine/views/RecordingThumbnail.h"

#include <mutex>

namespace tessaroon
{

/**
    Carries the recorders' takes into the two recording views. The view of the running take shows
    each take as its writer writes it; when a take of the other recorder begins, the running take's
    waveform, file and length move to the view of the previous take first. Frames of that previous
    take still on their way go to its new view; frames of any older take are dropped.

    Threads: both recorders' writer threads call it; a lock keeps the hand-over and the frames of
    the two writers in order. It never runs on the audio thread.
*/
class RecordingWaveformFeed : public AudioRecorder::Observer
{
public:
    /** Feeds the two views, which must outlive the feed's use. [message] */
    RecordingWaveformFeed (RecordingThumbnail& runningTakeView, RecordingThumbnail& previousTakeView);

    /** [writer] */
    void takeOpened (const AudioRecorder& recorder, const AudioRecorder::OpenedTake& take) override;

    /** [writer] */
    void framesWritten (const AudioRecorder& recorder, AudioRecorder::Generation generation, juce::int64 position,
                        const juce::AudioBuffer<float>& frames, int numFrames) override;

private:
    struct TakeId
    {
        const AudioRecorder* recorder = nullptr;
        AudioRecorder::Generation generation = 0;

        bool operator== (const TakeId&) const = default;
    };

    RecordingThumbnail& runningView;
    RecordingThumbnail& previousView;

    std::mutex lock;
    TakeId runningTake;   // guarded by lock
    TakeId previousTake;  // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingWaveformFeed)
};

} // namespace tessaroon
