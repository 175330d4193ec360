#include "engine/click/Click.h"

#include "engine/files/AudioDecoding.h"
#include "engine/files/GuardedStringParam.h"
#include "engine/files/MemoryBlockText.h"
#include "engine/dsp/Resampler.h"

using namespace PluginParameters;

namespace tessaroon
{

using tessaroon::decodeMemoryBlockText;
namespace dsp = tessaroon::dsp;

/** Runs Click::loadSample on the pool; the click is silent from its creation until the load ends. */
class Click::LoadClick : public juce::ThreadPoolJob
{
public:
    explicit LoadClick (Click& owner) : juce::ThreadPoolJob ("LoadClick"), click (owner)
    {
        click.loading = true;
    }

    JobStatus runJob() override
    {
        click.loadSample();
        return jobHasFinished;
    }

    bool isFor (const Click& other) const noexcept { return &click == &other; }

private:
    Click& click;
};

//==============================================================================
Click::Click (juce::AudioFormatManager& formats, juce::ThreadPool& jobPool, const void* builtInSampleData, int builtInSampleSize)
    : ParamGroup ("Click"), formatManager (&formats), pool (&jobPool),
      builtInSample (builtInSampleData), builtInSize (builtInSampleSize),
      sample (std::make_unique<juce::AudioBuffer<float>>()),
      nextSample (std::make_unique<juce::AudioBuffer<float>>())
{
    std::fill (std::begin (pattern), std::end (pattern), 1);
}

Click::~Click()
{
    // A queued or running load must not outlive the group it writes into.
    struct OwnLoads : juce::ThreadPool::JobSelector
    {
        explicit OwnLoads (const Click& c) : click (c) {}
        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            auto* load = dynamic_cast<LoadClick*> (job);
            return load != nullptr && load->isFor (click);
        }
        const Click& click;
    } ownLoads (*this);

    pool->removeAllJobs (true, 5000, &ownLoads);
}

void Click::addParameters()
{
    addBoolParam (muteIndex, "mute", true, SaveType::all, &mute);
    addFloatParam<LogWith0Map<float>> (gainIndex, "gain", true, SaveType::all, &gain, 0.001f, 8.0f);
    addBoolParam (startWithPlayIndex, "startWithPlay", true, SaveType::all, &startWithPlay);
    // The load job reads the name and the sound's bytes: every write holds contentLock.
    addParam (fileNameIndex, std::make_shared<GuardedStringParam> ("fileName", SaveType::all, &fileName, contentLock), true);
    addParam (fileContentIndex, std::make_shared<GuardedStringParam> ("fileContent", SaveType::all, &fileContent, contentLock), true);
    addIntParam (patternSizeIndex, "patternSize", false, SaveType::all, &patternSize, 0, std::numeric_limits<int>::max());
    addIntParamArray (0, "pattern", false, SaveType::all, pattern, nullptr, patternLength, 0,
                      std::numeric_limits<int>::max(), false);
}

void Click::parameterChanged (int paramIndex, int)
{
    if (paramIndex == fileNameIndex)
        queueLoad();
}

void Click::afterBulkChange()
{
    queueLoad();
}

void Click::saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode)
{
    const juce::ScopedLock sl (contentLock);
    ParamGroup::saveToXml (parentElement, ownElement, recursive, mode);
}

void Click::applyLoadedValues (bool force, bool setChanged, bool recursive)
{
    const juce::ScopedLock sl (contentLock);
    ParamGroup::applyLoadedValues (force, setChanged, recursive);
}

void Click::applyLoadedValuesSilently (bool recursive)
{
    const juce::ScopedLock sl (contentLock);
    ParamGroup::applyLoadedValuesSilently (recursive);
}

void Click::prepare (double newSampleRate, int newBlockSize)
{
    blockSize = newBlockSize;

    if (newSampleRate != sampleRate.exchange (newSampleRate))
        queueLoad();
}

void Click::queueLoad()
{
    pool->addJob (new LoadClick (*this), true);
}

//==============================================================================
void Click::trigger (int offset)
{
    // Clicks from before a tempo latch go first; a sample loaded while the engine was stopped is
    // taken in here, so the beat that starts a run clicks.
    if (clearRequested.exchange (false))
        numTriggers = 0;

    adoptLoadedSample();

    const bool wanted = ! mute && ! loading && sample->getNumChannels() > 0 && pattern[patternIndex] != 0;

    if (wanted && numTriggers < maxTriggers)
        triggers[static_cast<size_t> (numTriggers++)] = -offset;

    patternIndex = (patternIndex + 1) % patternLength;
}

void Click::render (juce::AudioBuffer<float>& buffer)
{
    if (clearRequested.exchange (false))
        numTriggers = 0;

    if (loading)
        return;

    adoptLoadedSample();

    if (sample->getNumChannels() == 0)
        return;

    int kept = 0;

    for (int i = 0; i < numTriggers; ++i)
    {
        auto position = triggers[static_cast<size_t> (i)];
        mixTrigger (position, buffer);

        if (position < sample->getNumSamples())
            triggers[static_cast<size_t> (kept++)] = position;
    }

    numTriggers = kept;
}

void Click::adoptLoadedSample()
{
    // A load holds the lock only while handing its sample over: skip the swap if it does now.
    const juce::ScopedTryLock sl (lock);

    if (sl.isLocked() && sampleReady)
    {
        sampleReady = false;
        numTriggers = 0;
        std::swap (sample, nextSample);
    }
}

void Click::mixTrigger (int& position, juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int length = sample->getNumSamples();
    const int offset = position < 0 ? juce::jmin (-position, n) : 0;
    const int from = juce::jmax (position, 0);
    const int count = juce::jlimit (0, n - offset, length - from);

    if (gain != 0.0f)
        for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
            buffer.addFrom (channel, offset, *sample, juce::jmin (channel, sample->getNumChannels() - 1), from, count, gain);

    position += n;
}

//==============================================================================
std::optional<DecodedAudio> Click::decodeSource()
{
    // The name and the carried bytes are copied under the lock: a state load on another thread
    // may replace them while this runs.
    juce::String name, content;
    {
        const juce::ScopedLock sl (contentLock);
        name = fileName;
        content = fileContent;
    }

    const juce::File file (juce::File::isAbsolutePath (name) ? name : juce::String());

    if (file.existsAsFile())
    {
        if (auto audio = decodeAudioFile (*formatManager, file, maxChannels); audio.result.wasOk())
        {
            // The state carries the sound itself, so a project still plays it where the file is gone.
            juce::MemoryBlock bytes;
            const bool whole = file.getSize() <= static_cast<juce::int64> (maxContentBytes) && file.loadFileAsData (bytes);
            const auto carried = whole ? bytes.toBase64Encoding() : juce::String();

            // Only while nothing newer arrived: a state applied meanwhile keeps its own sound.
            const juce::ScopedLock sl (contentLock);

            if (fileName == name && fileContent == content)
                fileContent = carried;

            return audio;
        }
    }

    juce::MemoryBlock bytes;

    if (content.isEmpty())
        bytes.replaceAll (builtInSample, static_cast<size_t> (builtInSize));
    else if (! decodeMemoryBlockText (content, bytes, maxContentBytes))
        return {};

    auto audio = decodeAudio (*formatManager, std::make_unique<juce::MemoryInputStream> (std::move (bytes)), maxChannels);

    if (audio.result.failed())
        return {};

    return audio;
}

void Click::loadSample()
{
    const double rate = sampleRate;
    auto audio = rate > 0.0 ? decodeSource() : std::nullopt;

    // A click of 40 ms needs no very-high-quality filter, whose design alone costs over 10 ms.
    if (! audio || (audio->sampleRate != rate
                    && dsp::resampleBuffer (audio->buffer, audio->sampleRate, rate, dsp::Quality::high) == 0))
    {
        finishLoad();
        return;
    }

    auto fresh = std::make_unique<juce::AudioBuffer<float>> (std::move (audio->buffer));

    {
        const juce::ScopedLock sl (lock);
        std::swap (nextSample, fresh);
        sampleReady = true;
    }

    finishLoad(); // the previous next sample goes with `fresh`, here, off the audio thread
}

void Click::finishLoad()
{
    // Clicks queued before or during the load would otherwise all sound at once afterwards.
    clearRequested = true;
    loading = false;
}

} // namespace tessaroon
