/*
 * Fixture processors and a host listener for the parameter framework tests. FixtureProcessor
 * builds a fixed tree with a "Click" child group and records every hook call with its source. The
 * child group writes into the processor's log, so tests can check how hooks interleave across the
 * two levels. LambdaProcessor and LambdaGroup leave registration to functions the test supplies.
 * HostRecorder listens on any AudioProcessor and keeps value and gesture events in the order they
 * arrive.
 */
#include "FixtureProcessor.h"

namespace tessaroon::test
{

using namespace PluginParameters;

juce::AudioProcessor::BusesProperties SilentProcessor::stereo()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                            .withOutput ("Output", juce::AudioChannelSet::stereo());
}

//==============================================================================
ClickGroup::ClickGroup() : ParamGroup ("Click") {}

void ClickGroup::addParameters()
{
    addFloatParam<LogWith0Map<float>> (gainIndex, "gain", true, SaveType::all, &gain, 0.001f, 8.0f);
    // The false leaves the file string out of the host's automatable list.
    addStringParam (fileIndex, "file", false, SaveType::all, &file);
    addBoolParam (muteIndex, "mute", true, SaveType::all, &mute);
}

void ClickGroup::parameterChanged (int paramIndex, int source)
{
    // Every call is recorded before the log entry, even when no log is attached.
    calls.push_back ({ paramIndex, source });

    // The log stays null until a processor supplies one, so a group on its own only fills calls.
    if (log != nullptr)
        log->push_back ("Click.changed");
}

void ClickGroup::afterBulkChange()
{
    if (log != nullptr)
        log->push_back ("Click.after");
}

//==============================================================================
FixtureProcessor::FixtureProcessor()
    : SilentProcessor ("Tessaroon", stereo())
{
    // The log is connected before initialise(), so any hook that initialise triggers can already
    // log.
    click.log = &log;
    // In the body every member is already constructed, so the fields that addParameters points at
    // exist.
    initialise();
}

FixtureProcessor::~FixtureProcessor() = default;

void FixtureProcessor::addParameters()
{
    addIntParam (recBarsIndex, "recBars", true, SaveType::all, &recBars, 1, 16);
    addBoolParam (autoSaveIndex, "autoSave", true, SaveType::all, &autoSave);
    addSwitchParam (triggerIndex, "trigger", true);
    // State-only: host sets of this value do not mark unsaved changes, as the host-facing tests
    // check.
    addFloatParam<LogWith0Map<float>> (playGainIndex, "playGain", true, SaveType::stateOnly, &playGain, 0.001f, 8.0f);
    // Not automatable, so bpm is missing from the host list despite its wide range.
    addFloatParam<IdentityMap<double>> (bpmIndex, "bpm", false, SaveType::all, &bpm, -1.0, 1000.0);
    // Child index 0 is what childParameterChanged receives, which turns it into the log entry
    // "Tessaroon.childChanged:0".
    addParamGroup (0, &click);
}

void FixtureProcessor::parameterChanged (int paramIndex, int source)
{
    calls.push_back ({ paramIndex, source });
}

void FixtureProcessor::childParameterChanged (int childIndex, int paramIndex, int source)
{
    // childCalls keeps only the parameter index and source, so the child index appears only in the
    // log.
    childCalls.push_back ({ paramIndex, source });
    log.push_back ("Tessaroon.childChanged:" + std::to_string (childIndex));
}

void FixtureProcessor::afterBulkChange()
{
    log.push_back ("Tessaroon.after");
}

//==============================================================================
LambdaProcessor::LambdaProcessor (Build buildFunction)
    : SilentProcessor ("Tessaroon", stereo()),
      build (std::move (buildFunction))
{
    // build is already moved into the member here, because addParameters calls it.
    initialise();
}

LambdaGroup& LambdaProcessor::makeChild (const juce::String& groupName, LambdaGroup::Build buildChild)
{
    // The OwnedArray owns the new group, so the returned reference stays valid as long as the
    // processor does.
    return *children.add (new LambdaGroup (groupName, std::move (buildChild)));
}

//==============================================================================
HostRecorder::HostRecorder (juce::AudioProcessor& p) : processor (p)
{
    // Registers for the recorder's whole lifetime, so the recorder must be destroyed before the
    // processor.
    processor.addListener (this);
}

HostRecorder::~HostRecorder()
{
    processor.removeListener (this);
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    events.push_back ({ Event::value, index, newValue });
}

void HostRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Gesture events carry 0 as their value.
    events.push_back ({ Event::gestureBegin, index, 0.0f });
}

void HostRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    events.push_back ({ Event::gestureEnd, index, 0.0f });
}

std::vector<HostRecorder::Event> HostRecorder::values() const
{
    // Keeps only value events, in their original order.
    std::vector<Event> result;

    for (const auto& e : events)
        if (e.kind == Event::value)
            result.push_back (e);

    return result;
}

} // namespace tessaroon::test
