#pragma once

#include <ParamGroups.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

/** A processor without audio: the framework's tests need only its tree and host side. */
class SilentProcessor : public PluginParameters::PluginProcessor
{
public:
    using PluginProcessor::PluginProcessor;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    /** Stereo in, stereo out. */
    static BusesProperties stereo();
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
    /** Shared with the processor, so the order of hooks across groups can be checked. */
    std::vector<std::string>* log = nullptr;
};

/**
    A small tree: a root "Tessaroon" with an int, a bool, a switch, a state-only log gain and a
    non-automatable identity real, and a child group "Click" with a log gain, a string and a bool.
*/
class FixtureProcessor : public SilentProcessor
{
public:
    enum Index { recBarsIndex, autoSaveIndex, triggerIndex, playGainIndex, bpmIndex };

    FixtureProcessor();
    ~FixtureProcessor() override;

    void addParameters() override;
    void parameterChanged (int paramIndex, int source) override;
    void childParameterChanged (int childIndex, int paramIndex, int source) override;
    void afterBulkChange() override;

    int recBars = 4;
    bool autoSave = false;
    float playGain = 1.0f;
    double bpm = 120.0;
    ClickGroup click;

    std::vector<HookCall> calls;
    std::vector<HookCall> childCalls;
    /** Hooks in the order they ran: "Click.changed", "Tessaroon.childChanged", "Click.after", … */
    std::vector<std::string> log;
};

/** A group whose parameters a test registers in a lambda; counts its unsaved-changes hook. */
class LambdaGroup : public PluginParameters::ParamGroup
{
public:
    using Build = std::function<void (LambdaGroup&)>;

    LambdaGroup (const juce::String& groupName, Build buildFunction)
        : ParamGroup (groupName), build (std::move (buildFunction)) {}

    void addParameters() override { build (*this); }
    void nonSavedChangesChanged() override { ++nonSavedHookCalls; }

    Build build;
    int nonSavedHookCalls = 0;
};

/** A processor whose tree a test registers in a lambda; it owns the child groups the test makes. */
class LambdaProcessor : public SilentProcessor
{
public:
    using Build = std::function<void (LambdaProcessor&)>;

    explicit LambdaProcessor (Build buildFunction);

    /** A child group owned by this processor, for use inside the build function. */
    LambdaGroup& makeChild (const juce::String& groupName, LambdaGroup::Build buildChild);

    void addParameters() override { build (*this); }
    void nonSavedChangesChanged() override { ++nonSavedHookCalls; }
    void parameterChanged (int paramIndex, int source) override { calls.push_back ({ paramIndex, source }); }

    Build build;
    int nonSavedHookCalls = 0;
    std::vector<HookCall> calls;
    juce::OwnedArray<LambdaGroup> children;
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
