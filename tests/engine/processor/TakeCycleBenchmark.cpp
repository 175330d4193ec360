// Not a test: times processBlock while the engine records 1-bar takes with auto-save, first with
// an idle job pool, then with the pool kept busy by slow file jobs.
//
//   TakeCycleBenchmark [--seconds 60] [--speed 1]
//
// Blocks are paced as an audio device would call them (--speed 2 runs twice as fast), so that
// the recorders' writers and the save jobs see the load of a real run. HOME and TMPDIR point to a
// fresh folder that is removed at the end.

#include "BenchmarkSandbox.h"
#include "ScriptedPlayHead.h"
#include "ThreadCpuTime.h"

#include <engine/processor/MyPluginProcessor.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>

namespace tessaroon
{

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    struct Options
    {
        double seconds = 60.0;
        double speed = 1.0;
    };

    struct Result
    {
        double audioSeconds = 0.0;
        double busySeconds = 0.0;
        double worstBlockSeconds = 0.0;
        double worstBlockCpuSeconds = 0.0; ///< the same in the thread's CPU time, preemption left out
        double worstBoundarySeconds = 0.0; ///< the worst block in which a take ended and the next began
        int blocksThatWaited = 0;    ///< blocks in which the thread gave up the processor itself
        int blocksPreempted = 0;     ///< blocks in which the system took the processor away
        int takes = 0;
        int saved = 0;
        juce::int64 overruns = 0;
    };

    /** Context switches of the calling thread so far: voluntary (it waited) and involuntary. */
    std::pair<long, long> contextSwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return { usage.ru_nvcsw, usage.ru_nivcsw };
    }

    /** Holds the pool's one thread with slow disk work: writes, flushes and waits. */
    class SlowFileJob : public juce::ThreadPoolJob
    {
    public:
        explicit SlowFileJob (juce::File target) : juce::ThreadPoolJob ("SlowFileJob"), file (std::move (target)) {}

        JobStatus runJob() override
        {
            juce::HeapBlock<char> chunk (65536, true);

            if (auto stream = file.createOutputStream())
            {
                for (int i = 0; i < 64 && ! shouldExit(); ++i)
                {
                    stream->write (chunk, 65536);
                    stream->flush();
                }
            }

            file.deleteFile();
            juce::Thread::sleep (750);
            return jobHasFinished;
        }

    private:
        juce::File file;
    };

    struct SlowJobs : public juce::ThreadPool::JobSelector
    {
        bool isJobSuitable (juce::ThreadPoolJob* job) override { return job->getJobName() == "SlowFileJob"; }
    };

    /** Keeps at least `depth` slow jobs queued on the pool until stopped. */
    class PoolSaturator
    {
    public:
        PoolSaturator (MyPluginProcessor& p, int depth)
            : processor (p), thread ([this, depth] { run (depth); })
        {
        }

        ~PoolSaturator()
        {
            stopping = true;
            thread.join();
        }

    private:
        void run (int depth)
        {
            const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("slow");
            folder.createDirectory();

            for (int n = 0; ! stopping; ++n)
            {
                if (processor.jobPool.getNumJobs() < depth)
                    processor.queueJob (new SlowFileJob (folder.getChildFile ("job" + juce::String (n))));
                else
                    juce::Thread::sleep (20);
            }
        }

        MyPluginProcessor& processor;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    Result run (const Options& options, bool saturate)
    {
        MyPluginProcessor processor (true);
        processor.autoSaveOnEnd = true;
        processor.recBars = 1;
        processor.latchSettings();

        tessaroon::test::ScriptedPlayHead head;
        head.play (0.0);
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        const auto numBlocks = static_cast<juce::int64> (options.seconds * sampleRate / blockSize);
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate / options.speed);

        Result result;
        std::unique_ptr<PoolSaturator> saturator;

        if (saturate)
            saturator = std::make_unique<PoolSaturator> (processor, 4);

        const auto start = Clock::now();

        for (juce::int64 block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

            const int boundaries = processor.takeCycle.getBoundaryCount();
            const auto switchesBefore = contextSwitches();
            const auto cpuBefore = test::threadCpuSeconds();
            const auto before = Clock::now();
            processor.processBlock (buffer, midi);
            const std::chrono::duration<double> took = Clock::now() - before;
            const auto cpuTook = test::threadCpuSeconds() - cpuBefore;
            const auto switchesAfter = contextSwitches();

            result.blocksThatWaited += switchesAfter.first != switchesBefore.first ? 1 : 0;
            result.blocksPreempted += switchesAfter.second != switchesBefore.second ? 1 : 0;

            result.busySeconds += took.count();
            result.worstBlockSeconds = std::max (result.worstBlockSeconds, took.count());
            result.worstBlockCpuSeconds = std::max (result.worstBlockCpuSeconds, cpuTook);

            if (processor.takeCycle.getBoundaryCount() != boundaries)
                result.worstBoundarySeconds = std::max (result.worstBoundarySeconds, took.count());
            head.advance (blockSize, sampleRate);
            std::this_thread::sleep_until (start + (block + 1) * std::chrono::duration_cast<Clock::duration> (blockDuration));
        }

        // The host stops; the slow jobs still queued go, and the saves run to their end.
        saturator.reset();
        head.stop (head.ppq);
        processor.processBlock (buffer, midi);
        SlowJobs slowJobs;
        processor.jobPool.removeAllJobs (true, 10000, &slowJobs);

        while (! processor.jobsIdle())
            juce::Thread::sleep (10);

        result.audioSeconds = static_cast<double> (numBlocks * blockSize) / sampleRate;
        result.takes = processor.takeCycle.getBoundaryCount();
        result.overruns = processor.takeCycle.getRecorder (0).getOverrunCount()
                          + processor.takeCycle.getRecorder (1).getOverrunCount();
        result.saved = static_cast<int> (MyPluginProcessor::defaultOutputFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size());
        MyPluginProcessor::defaultOutputFolder().deleteRecursively();
        return result;
    }

    void print (const char* what, const Result& r)
    {
        std::printf ("%s, %.1f s of audio in %d-sample blocks (budget %.0f us each):\n"
                     "  %.3f ms per second of audio (%.4f %% of real time)\n"
                     "  worst block %.1f us (thread CPU time %.1f us), worst block with a take boundary %.1f us\n"
                     "  blocks in which processBlock waited: %d; in which it was preempted: %d\n"
                     "  %d takes begun, %d saved, %lld FIFO overruns\n",
                     what, r.audioSeconds, blockSize, 1.0e6 * blockSize / sampleRate, 1000.0 * r.busySeconds / r.audioSeconds,
                     100.0 * r.busySeconds / r.audioSeconds, 1.0e6 * r.worstBlockSeconds, 1.0e6 * r.worstBlockCpuSeconds, 1.0e6 * r.worstBoundarySeconds,
                     r.blocksThatWaited, r.blocksPreempted, r.takes, r.saved, static_cast<long long> (r.overruns));
        std::fflush (stdout);
    }

    Options parse (int argc, char** argv)
    {
        Options options;

        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String name (argv[i]);
            const auto value = juce::String (argv[i + 1]).getDoubleValue();

            if (name == "--seconds" && value > 0.0)
                options.seconds = value;
            else if (name == "--speed" && value > 0.0)
                options.speed = value;
        }

        return options;
    }
}

} // namespace tessaroon

using namespace tessaroon;

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);

    const test::BenchmarkSandbox sandbox ("take-cycle-benchmark");
    const juce::ScopedJuceInitialiser_GUI juce;
    print ("Idle job pool", run (options, false));
    print ("Job pool kept busy by slow file jobs", run (options, true));
    return 0;
}
