// Not a test: what the built plug-ins record when the host changes its tempo or time signature in
// the middle of a run, with figures for each plug-in format.
//
//   scripts/with-display build/tests/x-intern-atoms build/tests/plugin/host/RunChangesTrial
//       [--vst3 <bundle>] [--lv2 <bundle>]   (the plug-ins of another build)
//
// Each instance is driven as a host drives it: blocks of 512 in real time on a thread of their
// own, host automation applied just before a block. The transport stands at 240 bpm in 4/4 while
// the settings arrive ("Start with next host bar", 1-bar takes, "Save every take", the loop not
// recorded), then plays from ppq 0 (one bar is 48000 samples at 48 kHz) and changes on the block
// at sample 71680, in the middle of take 2 (to 200 or 300 bpm), or on take 3's bar line, sample
// 96000 (to 3/4, reported from the next block on, with the host's last bar start). The input
// names its own sample: sample i of the run is (i + 1) / 2^23, exact in the 24-bit takes.
//
// Figures, from the takes saved in <HOME>/Documents/Tessaroon/Recordings: input samples between
// the first take and the last in no take; samples of a take that do not hold the input they stand
// for (silence put in its place; the closing crossfade into the 2400 input samples before the
// take is what the take's last 2400 samples must hold); takes that do not begin on a bar line of
// the host's.

#include "BenchmarkSandbox.h"
#include "BuiltPlugins.h"
#include "SavedTakes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double startBpm = 240.0;
    /** Blocks the transport stands still while the settings arrive. */
    constexpr int settleBlocks = 20;
    /** Samples the transport plays: past the fifth bar line of every case. */
    constexpr juce::int64 playedSamples = 5 * 48000 + 24000;
    /** The closing crossfade of the default settings: 0.05 s. */
    constexpr int crossfade = 2400;
    using tessaroon::test::fullScale24;
    constexpr int saveWaitMs = 10000;

    /** The input at sample i of the run; silence before it. */
    float inputAt (juce::int64 i)
    {
        return i < 0 ? 0.0f : static_cast<float> (static_cast<double> (i + 1) / fullScale24);
    }

    /** What the host changes, and where. */
    struct Change
    {
        const char* description;
        juce::int64 at; ///< the first sample of the new tempo, or the bar line of the new metre
        double bpm;
        int numerator;
    };

    /** The host's transport: 240 bpm in 4/4 from ppq 0, then the change. Pure. */
    struct Transport
    {
        explicit Transport (const Change& c) : change (c) {}

        double ppqAt (juce::int64 sample) const
        {
            const auto before = std::min (sample, change.at);
            const auto after = std::max<juce::int64> (0, sample - change.at);
            return static_cast<double> (before) * startBpm / (60.0 * sampleRate)
                   + static_cast<double> (after) * change.bpm / (60.0 * sampleRate);
        }

        double bpmAt (juce::int64 sample) const { return sample < change.at ? startBpm : change.bpm; }
        /** A block reports the metre it begins in. */
        int numeratorAt (juce::int64 sample) const { return sample < change.at ? 4 : change.numerator; }

        double lastBarStart (juce::int64 sample) const
        {
            const auto ppq = ppqAt (sample);
            const auto origin = sample < change.at || change.numerator == 4 ? 0.0 : ppqAt (change.at);
            const double barLength = numeratorAt (sample);
            return origin + std::floor ((ppq - origin) / barLength + 1.0e-9) * barLength;
        }

        /** The samples of the host's bar lines before `end`: 4/4 up to the change, then on in 4/4
            (a new tempo) or in bars of the new metre from the bar line it is on. */
        std::set<juce::int64> barLines (juce::int64 end) const
        {
            std::set<juce::int64> lines;
            const auto ppqOfChange = ppqAt (change.at);
            double ppq = 0.0;

            for (; ppq < ppqOfChange - 1.0e-9; ppq += 4.0)
                lines.insert (sampleAt (ppq));

            const double barLength = change.numerator;

            for (ppq = change.numerator == 4 ? ppq : ppqOfChange; sampleAt (ppq) < end; ppq += barLength)
                lines.insert (sampleAt (ppq));

            return lines;
        }

        juce::int64 sampleAt (double ppq) const
        {
            const auto ppqOfChange = ppqAt (change.at);

            if (ppq <= ppqOfChange)
                return std::llround (ppq * 60.0 * sampleRate / startBpm);

            return change.at + std::llround ((ppq - ppqOfChange) * 60.0 * sampleRate / change.bpm);
        }

        Change change;
    };

    /** The play head of one run: where the block about to be processed begins. */
    class ScriptedHead : public juce::AudioPlayHead
    {
    public:
        explicit ScriptedHead (const Transport& t) : transport (t) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            const auto sample = position.load();
            PositionInfo info;
            info.setIsPlaying (playing.load());
            info.setBpm (transport.bpmAt (sample));
            info.setTimeSignature (TimeSignature { transport.numeratorAt (sample), 4 });
            info.setTimeInSamples (sample);
            info.setTimeInSeconds (static_cast<double> (sample) / sampleRate);
            info.setPpqPosition (transport.ppqAt (sample));
            info.setPpqPositionOfLastBarStart (transport.lastBarStart (sample));
            return info;
        }

        const Transport& transport;
        std::atomic<juce::int64> position { 0 };
        std::atomic<bool> playing { false };
    };

    /** One instance as a host runs it: blocks in real time on a thread of its own, the settings
        as automation before the first blocks, then the transport playing the input. */
    class Drive : private juce::Thread
    {
    public:
        Drive (juce::AudioPluginInstance& plugin, const Transport& transport)
            : juce::Thread ("trial audio"), instance (plugin), head (transport)
        {
            instance.setPlayHead (&head);
            instance.prepareToPlay (sampleRate, blockSize);
            startThread (juce::Thread::Priority::high);
        }

        ~Drive() override
        {
            stopThread (10000);
            instance.releaseResources();
            instance.setPlayHead (nullptr);
        }

        bool isDone() const { return done.load(); }
        juce::StringArray missingParameters;

    private:
        /** Sets the host parameter named `name`, as automation does. [audio] */
        void automate (const juce::String& name, float value)
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (256) == name)
                    return parameter->setValue (value);

            missingParameters.addIfNotAlreadyThere (name);
        }

        void run() override
        {
            juce::AudioBuffer<float> buffer (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                             blockSize);
            juce::MidiBuffer midi;
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto due = juce::Time::getMillisecondCounterHiRes();

            // The transport stands at 240 bpm first, so that the tempo is the engine's before the
            // take length is set: a tempo taken over keeps the takes' length in seconds.
            for (int block = 0; ! threadShouldExit(); ++block)
            {
                const int played = block - settleBlocks;
                const auto sample = std::max (0, played) * static_cast<juce::int64> (blockSize);

                if (block == 2)
                {
                    automate ("startMode", 1.0f / 20.0f); // "Start with next host bar"
                    automate ("autoSaveOnEnd", 1.0f);
                    automate ("sendToRec", 0.0f);
                }

                if (block == 10)
                    automate ("recBars", 1.0f / 100000.0f); // 1 bar

                head.position = sample;
                head.playing = played >= 0 && sample < playedSamples;
                buffer.clear();

                for (int channel = 0; head.playing && channel < instance.getTotalNumInputChannels(); ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, inputAt (sample + i));

                midi.clear();
                instance.processBlock (buffer, midi);

                if (sample >= playedSamples + 10 * blockSize)
                    break;

                due += blockMs;

                if (const auto ahead = due - juce::Time::getMillisecondCounterHiRes(); ahead > 0.0)
                    wait (static_cast<int> (ahead));
            }

            done = true;
        }

        juce::AudioPluginInstance& instance;
        ScriptedHead head;
        std::atomic<bool> done { false };
    };

    /** One saved take, read back. */
    struct SavedTake
    {
        juce::String name;
        juce::int64 firstInput = 0;
        juce::int64 length = 0;
        juce::int64 notHoldingInput = 0;
    };

    /** The input sample that sample `value` holds, or -1 for silence. */
    juce::int64 inputIndexOf (float value)
    {
        return std::llround (static_cast<double> (value) * fullScale24) - 1;
    }

    std::vector<SavedTake> readTakes (const juce::File& folder)
    {
        std::vector<SavedTake> takes;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
        {
            const auto audio = tessaroon::test::readFirstChannel (file);

            if (audio.empty())
                continue;

            const auto length = static_cast<juce::int64> (audio.size());
            SavedTake take { file.getFileName(), inputIndexOf (audio[0]), length };

            // What each sample must hold: its input, and over the last 2400 that input giving
            // way to the 2400 input samples before the take.
            for (juce::int64 i = 0; i < length; ++i)
            {
                const auto live = static_cast<double> (inputAt (take.firstInput + i));
                const auto t = i - (length - crossfade);
                const auto expected = t < 0 ? live
                                            : live * static_cast<double> (crossfade - t) / crossfade
                                                  + static_cast<double> (inputAt (take.firstInput - crossfade + t)) * static_cast<double> (t) / crossfade;

                if (std::abs (audio[static_cast<size_t> (i)] - expected) * fullScale24 > 1.5)
                    ++take.notHoldingInput;
            }

            takes.push_back (take);
        }

        std::sort (takes.begin(), takes.end(), [] (const auto& a, const auto& b) { return a.firstInput < b.firstInput; });
        return takes;
    }

    /** Waits until the folder's WAV files stay the same for a second, at most saveWaitMs. */
    void waitForSaves (const juce::File& folder)
    {
        int seen = -1;

        for (int waited = 0, still = 0; waited < saveWaitMs && still < 1000; waited += 100)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            const int now = folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav");
            still = now == seen ? still + 100 : 0;
            seen = now;
        }
    }

    void report (const Change& change, const Transport& transport, const std::vector<SavedTake>& takes)
    {
        const auto lines = transport.barLines (playedSamples + crossfade);
        juce::int64 inNoTake = 0, notHolding = 0;
        int offBarLine = 0;
        juce::String starts;

        for (size_t i = 0; i < takes.size(); ++i)
        {
            const auto& take = takes[i];
            notHolding += take.notHoldingInput;
            offBarLine += lines.count (take.firstInput) == 0 ? 1 : 0;
            starts << (i == 0 ? "" : ", ") << take.firstInput << "+" << take.length;

            if (i + 1 < takes.size())
                inNoTake += std::max<juce::int64> (0, takes[i + 1].firstInput - (take.firstInput + take.length));
        }

        juce::String expected;

        for (const auto line : lines)
            expected << (expected.isEmpty() ? "" : ", ") << line;

        std::printf ("  %s: %d takes saved\n"
                     "    input samples in no take: %lld; samples of takes not holding their input: %lld; "
                     "takes off the host's bar lines: %d\n"
                     "    takes (first input sample + length): %s\n"
                     "    host bar lines: %s\n",
                     change.description, static_cast<int> (takes.size()), static_cast<long long> (inNoTake),
                     static_cast<long long> (notHolding), offBarLine, starts.toRawUTF8(), expected.toRawUTF8());
        std::fflush (stdout);
    }

    void runCases (const tessaroon::test::BuiltPlugin& plugin, const Change* changes, size_t count)
    {
        std::printf ("%s (%s)\n", plugin.name, plugin.identifier.toRawUTF8());
        auto format = plugin.makeFormat();
        const auto description = tessaroon::test::describe (*format, plugin);

        if (! description.has_value())
        {
            std::printf ("  not found\n");
            return;
        }

        const auto output = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Tessaroon/Recordings");

        for (size_t i = 0; i < count; ++i)
        {
            const auto& change = changes[i];
            output.deleteRecursively();
            output.createDirectory();

            juce::String error;
            auto instance = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);

            if (instance == nullptr)
            {
                std::printf ("  no instance: %s\n", error.toRawUTF8());
                return;
            }

            const Transport transport (change);
            juce::StringArray missing;

            {
                Drive drive (*instance, transport);

                while (! drive.isDone())
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

                missing = drive.missingParameters;
            }

            waitForSaves (output);
            instance.reset();

            if (! missing.isEmpty())
                std::printf ("  no host parameters %s\n", missing.joinIntoString (", ").toRawUTF8());

            report (change, transport, readTakes (output));
        }
    }
}

int main (int argc, char** argv)
{
    const tessaroon::test::BenchmarkSandbox sandbox ("run-changes-trial");
    const juce::ScopedJuceInitialiser_GUI juce;

    const Change changes[] {
        { "tempo 240 -> 200 bpm in the middle of take 2", 71680, 200.0, 4 },
        { "tempo 240 -> 300 bpm in the middle of take 2", 71680, 300.0, 4 },
        { "4/4 -> 3/4 on the bar line of take 3", 96000, startBpm, 3 },
    };

    for (const auto& plugin : tessaroon::test::builtPlugins (argc, argv))
        runCases (plugin, changes, std::size (changes));

    return 0;
}
