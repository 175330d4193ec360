#pragma once

#include <ParamGroups.h>

#include <vector>

namespace tessaroon::test
{

/** One call of a group's change hook. */
struct HookCall
{
    int paramIndex;
    int source;
    bool operator== (const HookCall& other) const { return paramIndex == other.paramIndex && source == other.source; }
};

/** The metronome-like child group of the fixture tree. */
class ClickGroup : public PluginParameters::ParamGroup
{
public:
    enum Index { gainIndex, fileIndex, muteIndex };

    ClickGroup();
    void addParameters() override;
    void parameterChanged (int paramIndex, int source) override;
    void afterBulkChange() override;

    float gain = 1.0f;
    juce::String file;
    bool mute = false;

    std::vector<HookCall> calls;
    std::vector<std::string>* bulkLog = nullptr;
};

/**
    A small tree: a root "Tessaroon" with an int, a bool, a switch, a state-only log gain and a
    non-automatable identity real, and a child group "Click" with a log gain, a string and a bool.
*/
class FixtureProcessor : public PluginParameters::PluginProcessor
{
public:
    enum Index { recBarsIndex, autoSaveIndex, triggerIndex, playGainIndex, bpmIndex };

    FixtureProcessor();
    ~FixtureProcessor() override;

    void addParameters() override;
    void parameterChanged (int paramIndex, int source) override;
    void childParameterChanged (int childIndex, int paramIndex, int source) override;
    void afterBulkChange() override;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int recBars = 4;
    bool autoSave = false;
    float playGain = 1.0f;
    double bpm = 120.0;
    ClickGroup click;

    std::vector<HookCall> calls;
    std::vector<HookCall> childCalls;
    std::vector<std::string> bulkLog;
};

/** Records what the processor tells the host. */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    struct Event
    {
        enum Kind { value, gestureBegin, gestureEnd } kind;
        int index;
        float newValue;
    };

    explicit HostRecorder (juce::AudioProcessor& p);
    ~HostRecorder() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    std::vector<Event> values() const;

    std::vector<Event> events;

private:
    juce::AudioProcessor& processor;
};

} // namespace tessaroon::test
