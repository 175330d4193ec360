// A host that renders offline (a bounce, an export, freewheeling) calls processBlock as fast as it
// can: nothing the engine records, loads or plays may go missing for want of time.

#include "RecorderRig.h"
#include "TakeRig.h"

#include <engine/processor/PlayerJobs.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    constexpr double renderRate = TakeRig::rate;
    constexpr int blockSize = 512;
    constexpr float loopLevel = 0.125f;

    /** One bar of a constant level: what the loop adds to the output is plain to see. */
    juce::File writeConstantLoop (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.release(), renderRate, 2, 32, {}, 0));
        juce::AudioBuffer<float> audio (2, static_cast<int> (oneBar));

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), loopLevel, audio.getNumSamples());

        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }
}

TEST (OfflineRender, aMinuteRenderedInOneGoSavesEveryTakeExactlyAndStartsWithTheClickAndTheLoop)
{
    MyPluginProcessor p (true);
    const auto output = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("output");
    p.outputFolder = output.getFullPathName();
    p.getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);
    p.bitDepth = 32;
    p.crossFadeOn = false;
    p.autoSaveOnEnd = true;
    p.sendToRec = false; // the takes hold the input alone
    p.click->mute = false;
    p.recBars = 1;
    p.latchSettings();

    ScriptedPlayHead head;
    head.play (0.0);
    p.setPlayHead (&head);
    p.setNonRealtime (true);
    p.prepareToPlay (renderRate, blockSize);

    // Loaded the moment before the render begins, as a host's project load would.
    p.queueJob (new LoadFile (p.playerJobHost(), writeConstantLoop (output.getSiblingFile ("loop.wav")), 0, -1.0));

    // One block past the minute, so that the thirtieth take's boundary falls inside the render.
    const auto total = static_cast<juce::int64> (60 * renderRate) + blockSize;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::AudioBuffer<float> firstBeat (2, 24000);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < total; done += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, BlockDriver::inputAt (done + i, c));

        p.processBlock (buffer, midi);
        head.advance (blockSize, renderRate);

        if (done < firstBeat.getNumSamples())
            for (int c = 0; c < 2; ++c)
                firstBeat.copyFrom (c, static_cast<int> (done), buffer, c, 0,
                                    std::min (blockSize, firstBeat.getNumSamples() - static_cast<int> (done)));
    }

    head.stop (head.ppq);
    p.processBlock (buffer, midi);
    ASSERT_TRUE (pumpUntil ([&] { return p.jobsIdle(); }, 60000));

    // The click sounds at once on beat 0; once it has died away, the loop is what the output adds.
    float clickPeak = 0.0f;

    for (int i = 0; i < 480; ++i)
        clickPeak = std::max (clickPeak, std::abs (firstBeat.getSample (0, i) - BlockDriver::inputAt (i, 0)));

    EXPECT_GT (clickPeak, 0.01f) << "the click on beat 0";
    const int clickEnd = p.click->getSampleLength();
    ASSERT_LT (clickEnd + 100, firstBeat.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = clickEnd + 100; i < firstBeat.getNumSamples(); i += 101)
            ASSERT_FLOAT_EQ (firstBeat.getSample (c, i), BlockDriver::inputAt (i, c) + loopLevel)
                << "the loop from the first cycle: channel " << c << " sample " << i;

    // Thirty takes ended on their bar lines; every one is saved, whole and exact.
    const auto takes = static_cast<int> (total / oneBar);
    ASSERT_EQ (takes, 30);
    EXPECT_EQ (p.takeCycle.getBoundaryCount(), takes + 1);
    const auto saved = output.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (saved.size(), takes);

    for (int take = 0; take < takes; ++take)
    {
        const auto name = "loop" + juce::String (take).paddedLeft ('0', 3) + "(1)-120.wav";
        const auto audio = readWav (output.getChildFile (name));
        ASSERT_TRUE (audio.has_value()) << name;
        ASSERT_EQ (audio->getNumSamples(), oneBar) << name;
        expectInput (*audio, 0, static_cast<int> (oneBar), take * oneBar);
    }

    EXPECT_EQ (p.takeCycle.getRecorder (0).getOverrunCount() + p.takeCycle.getRecorder (1).getOverrunCount(), 0);
}

TEST (OfflineRender, aHostRenderingFasterThanRealTimeWithoutSayingSoHasEveryDroppedTakeReported)
{
    CapturingLogger logger;
    // Outlives the processor, whose pool runs the job that waits on it.
    juce::WaitableEvent released;
    MyPluginProcessor p (true);
    const auto output = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("output");
    p.outputFolder = output.getFullPathName();
    p.getParam (MyPluginProcessor::outputFolderIndex)->notifyValueChanged (true, PluginParameters::ChangeSource::program);
    p.bitDepth = 32;
    p.autoSaveOnEnd = true;
    p.autoSaveOnStop = true;
    p.recBars = 1;
    p.bpm = 960.0;
    p.latchSettings();

    // A bar every quarter of a second, fed as fast as the blocks go, while a slow job holds the
    // pool: the recorders' writers fall behind and takes cannot begin.
    ScriptedPlayHead head;
    head.play (0.0, 960.0);
    p.setPlayHead (&head);
    constexpr int bigBlock = 4096;
    p.prepareToPlay (renderRate, bigBlock);

    p.jobPool.addJob ([&] { released.wait (30000); });

    juce::AudioBuffer<float> buffer (2, bigBlock);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < static_cast<juce::int64> (15 * renderRate); done += bigBlock)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < bigBlock; ++i)
                buffer.setSample (c, i, BlockDriver::inputAt (done + i, c));

        p.processBlock (buffer, midi);
        head.advance (bigBlock, renderRate);
    }

    head.stop (head.ppq);
    p.processBlock (buffer, midi);
    released.signal();
    ASSERT_TRUE (pumpUntil ([&] { return p.jobsIdle(); }, 60000));

    // Every take that began was saved; every one that could not begin is counted and said.
    const int takes = p.takeCycle.getBoundaryCount();
    const int dropped = p.takeCycle.getTakesDropped();
    const int saved = output.findChildFiles (juce::File::findFiles, false, "*.wav").size();
    EXPECT_GT (dropped, 0) << "the writers kept up: the render was not fast enough to show anything";
    EXPECT_EQ (saved + dropped, takes);

    int loggedFresh = 0;
    juce::String lastReport;

    for (const auto& message : logger.messages)
    {
        if (message.contains (" dropped ("))
        {
            loggedFresh += message.fromFirstOccurrenceOf ("Take cycle: ", false, false).getIntValue();
            lastReport = message;
        }
    }

    EXPECT_EQ (loggedFresh, dropped) << logger.messages.joinIntoString ("\n");
    EXPECT_TRUE (lastReport.contains ("(" + juce::String (dropped) + " in all)")) << lastReport;
    EXPECT_TRUE (lastReport.contains ("faster than real time")) << lastReport;
    EXPECT_TRUE (p.getStatusText().contains ("dropped (" + juce::String (dropped) + " in all)")) << p.getStatusText();
}

} // namespace tessaroon
