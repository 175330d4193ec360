// Not a test: the takes the built plug-ins save at a run's edges, with figures for each format.
//
//   scripts/with-display build/tests/x-intern-atoms build/tests/plugin/host/RunEdgesTrial
//       [--vst3 <bundle>] [--lv2 <bundle>]   (the plug-ins of another build)
//
// Each instance is driven as a host drives it, on the calling thread: prepared at 48 kHz in
// blocks of 480, a transport at 240 bpm in 4/4 (a bar is 48000 samples), the settings set through
// the host's parameters (as automation), and an input ramp that names its own sample (sample i is
// i / 2^23, exact in the 24-bit takes), so each saved take shows which input it holds. The takes
// go to <HOME>/Documents/Tessaroon/Recordings; HOME and TMPDIR point to a fresh folder. Once the
// instance is deleted (which lets every save finish), the trial lists the files saved: frames,
// the run's sample the take begins with, how many samples of input follow, the silence that
// completes a take cut short, and the rest (the take's closing fade, 0.05 s by default).
//
// 1. A bar-exact offline render: four bars with "Save every take" (one-bar takes), then the
//    host deactivates the plug-in, as at the end of an export.
// 2. A deactivation in the middle of the third take with "Save on stop".
// 3. A stop on the sample the fourth take ends, with "Save every take".
// 4. A Save after the take length changed: two-bar takes, the host stops half-way through the
//    third, the take length becomes one bar, then "Save" beside the current take.

#include "BenchmarkSandbox.h"
#include "BuiltPlugins.h"
#include "SavedTakes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr double bpm = 240.0;
    constexpr juce::int64 bar = 48000;
    constexpr float rampStep = static_cast<float> (1.0 / tessaroon::test::fullScale24);

    /** The run's input at sample i: exact in a 24-bit WAV, never silent. */
    float inputAt (juce::int64 i) noexcept
    {
        return static_cast<float> ((i % 4000000) + 1) * rampStep;
    }

    /** A transport at 240 bpm in 4/4 that plays from a ppq or stands still. */
    class ScriptedHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setTimeInSamples (samples);
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
            return info;
        }

        void advance (int numSamples) noexcept
        {
            if (! playing)
                return;

            ppq += numSamples * bpm / (60.0 * sampleRate);
            samples += numSamples;
        }

        bool playing = false;
        double ppq = 0.0;
        juce::int64 samples = 0;
    };

    /** One instance of a built plug-in, driven block by block. */
    class Driven
    {
    public:
        explicit Driven (std::unique_ptr<juce::AudioPluginInstance> created) : instance (std::move (created))
        {
            instance->setPlayHead (&head);
        }

        void prepare (bool offline)
        {
            instance->setNonRealtime (offline);
            instance->prepareToPlay (sampleRate, blockSize);
            // A stopped block takes the host's tempo over before the take length is set.
            runBlock();
        }

        /** Sets the host parameter named `name`; false when there is none. */
        bool set (const juce::String& name, float normalised)
        {
            for (auto* parameter : instance->getParameters())
            {
                if (parameter->getName (256) == name)
                {
                    parameter->setValueNotifyingHost (normalised);
                    return true;
                }
            }

            std::printf ("    no host parameter \"%s\"\n", name.toRawUTF8());
            return false;
        }

        /** Runs blocks until `total` samples of the run have played, a quarter of real time apart
            unless offline. */
        void runUntil (juce::int64 total)
        {
            while (head.samples < total)
                runBlock();
        }

        void runBlock()
        {
            juce::AudioBuffer<float> buffer (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()),
                                             blockSize);
            buffer.clear();

            for (int channel = 0; channel < instance->getTotalNumInputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, head.playing ? inputAt (head.samples + i) : 0.0f);

            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
            head.advance (blockSize);

            if (! instance->isNonRealtime())
                juce::Thread::sleep (2);
        }

        juce::AudioPluginInstance& plugin() { return *instance; }
        ScriptedHead head;

    private:
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    /** The WAV files in the output folder, each with what it holds. */
    void listSaved (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
        files.sort();

        if (files.isEmpty())
            std::printf ("    nothing saved\n");

        for (const auto& file : files)
        {
            const auto audio = tessaroon::test::readFirstChannel (file);

            if (audio.empty())
            {
                std::printf ("    %s: unreadable or empty\n", file.getFileName().toRawUTF8());
                continue;
            }

            const auto frames = static_cast<int> (audio.size());
            const auto sample = [&] (int i) { return audio[static_cast<size_t> (i)]; };

            // The input is a ramp: its first value names the run's sample, and it goes on while
            // each sample is the next one's.
            const auto first = static_cast<juce::int64> (std::lround (sample (0) / rampStep)) - 1;
            int input = 0;

            while (input < frames && sample (input) == inputAt (first + input))
                ++input;

            int silent = 0;

            for (int i = input; i < frames; ++i)
                silent += sample (i) == 0.0f ? 1 : 0;

            // The rest is silence, and the take's closing fade into the input before it (0.05 s).
            std::printf ("    %s: %d frames (%.2f bars), input from run sample %lld for %d samples, %d silent, %d other\n",
                         file.getFileName().toRawUTF8(), frames, static_cast<double> (frames) / bar, static_cast<long long> (first),
                         input, silent, frames - input - silent);
        }

        for (const auto& file : files)
            file.deleteFile();
    }

    struct Scenario
    {
        const char* what;
        bool offline;
        std::function<void (Driven&)> run;
    };

    constexpr float barsValue (int bars) { return static_cast<float> (bars) / 100000.0f; }

    const Scenario scenarios[] {
        { "1. a bar-exact offline render of 4 bars, Save every take, then deactivation", true,
          [] (Driven& d)
          {
              d.set ("autoSaveOnEnd", 1.0f);
              d.head.playing = true;
              d.runUntil (4 * bar);
              d.plugin().releaseResources();
          } },
        { "2. a deactivation half-way through the third take, Save on stop", false,
          [] (Driven& d)
          {
              d.set ("autoSaveOnStop", 1.0f);
              d.head.playing = true;
              d.runUntil (5 * bar / 2);
              d.plugin().releaseResources();
          } },
        { "3. a stop on the sample the fourth take ends, Save every take", false,
          [] (Driven& d)
          {
              d.set ("autoSaveOnEnd", 1.0f);
              d.head.playing = true;
              d.runUntil (4 * bar);
              d.head.playing = false;
              d.runBlock();
          } },
        { "4. two-bar takes, a stop half-way through the third, take length 1, Save beside the current take", false,
          [] (Driven& d)
          {
              d.set ("recBars", barsValue (2));
              d.runBlock();
              d.head.playing = true;
              d.runUntil (9 * bar / 2);
              d.head.playing = false;
              d.runBlock();
              juce::Thread::sleep (500); // a person's pause: the stopped take is closed meanwhile
              d.set ("recBars", barsValue (1));
              d.runBlock();
              d.set ("rec1Save", 1.0f);
              d.runBlock();
          } },
    };

    void runScenarios (const tessaroon::test::BuiltPlugin& built, const juce::File& recordings)
    {
        std::printf ("%s (%s)\n", built.name, built.identifier.toRawUTF8());
        auto format = built.makeFormat();
        const auto description = tessaroon::test::describe (*format, built);

        if (! description.has_value())
        {
            std::printf ("  not found\n");
            return;
        }

        for (const auto& scenario : scenarios)
        {
            std::printf ("  %s\n", scenario.what);
            juce::String error;
            auto created = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);

            if (created == nullptr)
            {
                std::printf ("    no instance: %s\n", error.toRawUTF8());
                continue;
            }

            {
                Driven driven (std::move (created));
                driven.set ("startMode", 1.0f / 20.0f); // "Start with next host bar"
                driven.prepare (scenario.offline);
                driven.set ("recBars", barsValue (1));
                scenario.run (driven);
            }

            listSaved (recordings);
            std::fflush (stdout);
        }
    }
}

int main (int argc, char** argv)
{
    const tessaroon::test::BenchmarkSandbox sandbox ("run-edges-trial");
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto recordings = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Tessaroon").getChildFile ("Recordings");

    for (const auto& plugin : tessaroon::test::builtPlugins (argc, argv))
        runScenarios (plugin, recordings);

    return 0;
}
