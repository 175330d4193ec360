#pragma once

#include "TakeRig.h"

#include <engine/recording/AudioRecorder.h>

#include <atomic>

namespace tessaroon::test
{

/**
    Holds a recorder's writer back, as a stalling disk does: set as the recorder's observer before
    a take opens, it keeps the writer in the call that shows it the take until released, so that
    the writer takes no frame out of the FIFO meanwhile. It lets go on its own after holdMs (a
    watchdog, far longer than a host call or a test's blocks may take), and says so.

    Threads: the writer waits in the observer calls; the test releases it.
*/
class WriterGate : public AudioRecorder::Observer
{
public:
    explicit WriterGate (int holdMs = 8000);

    void takeOpened (const AudioRecorder&, const AudioRecorder::OpenedTake&) override { waitForRelease(); }
    void framesWritten (const AudioRecorder&, AudioRecorder::Generation, juce::int64, const juce::AudioBuffer<float>&,
                        int) override
    {
        waitForRelease();
    }

    /** Lets the writer go on, now and from now on. [test] */
    void release() { released.signal(); }

    /** True when the watchdog let the writer go before the test did. [any] */
    bool wentOnItsOwn() const noexcept { return letGoOnItsOwn.load(); }

private:
    void waitForRelease();

    const int holdMs;
    juce::WaitableEvent released { true };
    /** Written by the writer, read by the test. */
    std::atomic<bool> letGoOnItsOwn { false };
};

/** Sets rig to save each take as it ends with recorder 0's writer held by gate, its blocks and its
    jobs waiting for neither writers nor jobs to keep up. Before the first take opens. [test] */
void saveTakesWithFirstWriterHeld (TakeRig& rig, WriterGate& gate);

} // namespace tessaroon::test
