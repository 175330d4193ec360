// Not a test: what a block costs the audio thread while the engine records, against an empty
// pass-through processor in the same run, and what handing a take's frames to the recorder costs
// against the plain copy the audio thread must make of them.
//
//   BlockCostBenchmark [--seconds 20]
//
// 1. processBlock: the engine records 1-bar takes at 120 bpm, 48 kHz, 256-sample blocks of noise;
//    the pass-through leaves the audio as it is. Blocks are paced at 4 times real time and at
//    real time (a cold cache between blocks), each processor in two interleaved runs per pacing.
//    Figures are thread CPU times per block: of processBlock alone (both sides pay the same
//    clock reading around it), and of the whole block loop with its wait.
// 2. Recorder writes: AudioRecorder::write of one block into a running take while its writer
//    thread drains the FIFO, against copying the same frames into a ring of the FIFO's size;
//    thread CPU time of batches of 16 blocks, paced at 4 times real time.
//
// HOME and TMPDIR point to a fresh folder that is removed at the end.

#include "BenchmarkSandbox.h"
#include "PassThroughProcessor.h"
#include "ScriptedPlayHead.h"
#include "ThreadCpuTime.h"

#include <engine/processor/MyPluginProcessor.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** Thread CPU seconds per block. */
    struct BlockCost
    {
        double process = 0.0;
        double loop = 0.0;
        juce::int64 blocks = 0;

        void add (const BlockCost& other)
        {
            process += other.process;
            loop += other.loop;
            blocks += other.blocks;
        }

        double processPerBlock() const { return process / static_cast<double> (blocks); }
        double loopPerBlock() const { return loop / static_cast<double> (blocks); }
    };

    /** A minute of stereo noise, played in a loop as the input. */
    const juce::AudioBuffer<float>& noise()
    {
        static const auto buffer = [] {
            juce::AudioBuffer<float> b (2, static_cast<int> (sampleRate));
            juce::Random random (1);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

            return b;
        }();

        return buffer;
    }

    BlockCost runBlocks (juce::AudioProcessor& processor, double seconds, double speed)
    {
        test::ScriptedPlayHead head;
        head.play (0.0);
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto& input = noise();
        const auto numBlocks = static_cast<juce::int64> (seconds * sampleRate / blockSize);
        const auto blockDuration = std::chrono::duration_cast<Clock::duration> (
            std::chrono::duration<double> (blockSize / sampleRate / speed));

        BlockCost cost;
        const auto start = Clock::now();
        const auto loopBefore = test::threadCpuSeconds();

        for (juce::int64 block = 0; block < numBlocks; ++block)
        {
            const auto from = static_cast<int> ((block * blockSize) % (input.getNumSamples() - blockSize));

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, from, blockSize);

            const auto before = test::threadCpuSeconds();
            processor.processBlock (buffer, midi);
            cost.process += test::threadCpuSeconds() - before;
            head.advance (blockSize, sampleRate);
            std::this_thread::sleep_until (start + (block + 1) * blockDuration);
        }

        cost.loop = test::threadCpuSeconds() - loopBefore;
        cost.blocks = numBlocks;
        head.stop (head.ppq);
        processor.processBlock (buffer, midi);
        processor.releaseResources();
        processor.setPlayHead (nullptr);
        return cost;
    }

    void compareBlocks (double seconds, double speed)
    {
        BlockCost base, engine;

        for (int round = 0; round < 2; ++round)
        {
            test::PassThroughProcessor passThrough;
            base.add (runBlocks (passThrough, seconds, speed));

            MyPluginProcessor processor (true);
            processor.recBars = 1;
            processor.latchSettings();
            engine.add (runBlocks (processor, seconds, speed));
        }

        std::printf ("processBlock at %g x real time, %lld blocks each (thread CPU per block):\n"
                     "  pass-through  %7.2f us processBlock  %7.2f us whole loop\n"
                     "  Tessaroon     %7.2f us processBlock  %7.2f us whole loop\n"
                     "  ratio         %7.2f x                %7.2f x\n"
                     "  the engine's own work: %.2f us per block\n",
                     speed, static_cast<long long> (base.blocks), 1.0e6 * base.processPerBlock(), 1.0e6 * base.loopPerBlock(),
                     1.0e6 * engine.processPerBlock(), 1.0e6 * engine.loopPerBlock(),
                     engine.processPerBlock() / base.processPerBlock(), engine.loopPerBlock() / base.loopPerBlock(),
                     1.0e6 * (engine.processPerBlock() - base.processPerBlock()));
        std::fflush (stdout);
    }

    /** Thread CPU seconds per block of fn (start), run in paced batches of 16 blocks. */
    template <typename Fn>
    double perBlock (double seconds, Fn&& fn)
    {
        constexpr int batch = 16;
        const auto numBatches = static_cast<juce::int64> (seconds * sampleRate / (blockSize * batch));
        const auto batchDuration = std::chrono::duration_cast<Clock::duration> (
            std::chrono::duration<double> (batch * blockSize / sampleRate / 4.0));
        const auto& input = noise();
        double total = 0.0;
        const auto start = Clock::now();

        for (juce::int64 b = 0; b < numBatches; ++b)
        {
            const auto before = test::threadCpuSeconds();

            for (int i = 0; i < batch; ++i)
                fn (static_cast<int> (((b * batch + i) * blockSize) % (input.getNumSamples() - blockSize)));

            total += test::threadCpuSeconds() - before;
            std::this_thread::sleep_until (start + (b + 1) * batchDuration);
        }

        return total / static_cast<double> (numBatches * batch);
    }

    void compareRecorderWrites (double seconds)
    {
        const auto& input = noise();
        const int ringLength = static_cast<int> (4.0 * sampleRate);

        juce::AudioBuffer<float> ring (2, ringLength);
        ring.clear();
        int ringPosition = 0;
        const auto copy = perBlock (seconds, [&] (int from) {
            const int first = std::min (blockSize, ringLength - ringPosition);

            for (int ch = 0; ch < 2; ++ch)
            {
                ring.copyFrom (ch, ringPosition, input, ch, from, first);
                ring.copyFrom (ch, 0, input, ch, from + first, blockSize - first);
            }

            ringPosition = (ringPosition + blockSize) % ringLength;
        });

        AudioRecorder recorder;
        recorder.setFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("take.wav"));
        recorder.prepare (sampleRate, 2, blockSize);
        AudioRecorder::TakeSettings settings;
        settings.lengthInSamples = static_cast<juce::int64> (sampleRate * (seconds + 10.0));
        settings.crossfadeSamples = 0;
        const auto generation = recorder.startTake (settings, ring, 0);
        const auto write = perBlock (seconds, [&] (int from) { recorder.write (input, nullptr, from, blockSize); });
        recorder.stop (generation, AudioRecorder::Ending::cut);
        recorder.waitUntilClosed (generation, 30000);

        std::printf ("Handing one block (%d stereo frames) to a recorder, thread CPU per block:\n"
                     "  plain copy into a 4 s ring  %6.3f us\n"
                     "  AudioRecorder::write        %6.3f us (%.2f x the copy; %lld overruns)\n",
                     blockSize, 1.0e6 * copy, 1.0e6 * write, write / copy, static_cast<long long> (recorder.getOverrunCount()));
        std::fflush (stdout);
    }

    double option (int argc, char** argv, const char* name, double fallback)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (juce::String (argv[i]) == name && juce::String (argv[i + 1]).getDoubleValue() > 0.0)
                return juce::String (argv[i + 1]).getDoubleValue();

        return fallback;
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main (int argc, char** argv)
{
    const auto seconds = option (argc, argv, "--seconds", 20.0);
    const test::BenchmarkSandbox sandbox ("block-cost-benchmark");
    const juce::ScopedJuceInitialiser_GUI juce;

    compareBlocks (seconds, 4.0);
    compareBlocks (seconds, 1.0);
    compareRecorderWrites (seconds);
    return 0;
}
