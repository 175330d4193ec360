#pragma once

#include "ParamGroup.h"
#include "SwitchBacks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace PluginParameters
{

class MidiControl;

/**
    The root of the parameter tree and the audio processor the host sees.

    The host sees every automatable parameter of the tree, depth first in registration order,
    named by its ID prefixed with the XML names of its enclosing groups below the root. Each host
    index has one adapter parameter (HostParameter) whose name, value, text and setter call the
    host operations below.

    Threads: the host operations may be called on any host thread, also concurrently with the
    audio thread; the index tables are written only by initialise and read-only afterwards.
    Bindings are added on the message thread under the callback lock and deleted on the audio
    thread.
*/
class PluginProcessor : public ParamGroup, public juce::AudioProcessor
{
public:
    PluginProcessor (const juce::String& pluginName, const BusesProperties& buses);
    ~PluginProcessor() override;

    /** Registers the tree (addParameters), builds the host's index tables and starts looking
        after the tree's switches; once, at the end of the most-derived constructor. [message] */
    void initialise();

    /** The one change path: tells the host, sets the value, marks unsaved changes, calls the
        group and its parent and marks the UI, as source, operation and uiMark say. */
    void dispatchParamChange (Param* param, int source, int operation, int uiMark, float value);

    //==============================================================================
    // Host-facing operations.

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameter (int index) override;
    /** The host's set: no notification back to the host. [host threads] */
    void setParameter (int index, float value) override;
    /** Whether the parameter with that host index changes other parameters when it changes;
        the host adapters answer the host with it. [host threads] */
    virtual bool isMetaParameterAt (int /*hostIndex*/) const { return false; }

    //==============================================================================
    // MIDI-learn bindings.

    /** Appends a binding to the lookup list its kind, channel and number select. [message] */
    void registerMidiControl (MidiControl* control);
    /** Removes a binding from its lookup list and deletes it. [audio] */
    void deleteMidiControl (MidiControl* control);
    /** Hands bindings removed from their groups over for deletion at the next block. [message] */
    void queueMidiControlsForDeletion (const juce::Array<MidiControl*>& controls);
    /** Replaces the binding being learnt (deleting the previous one) under the callback lock. [message] */
    void setLearningMidiControl (MidiControl* control);
    /** Once per block, at its start: deletes removed bindings, feeds the learning binding, or lets
        the bindings drive their parameters and removes the messages they consumed from midi.
        Allocates nothing while the buffers stay within their reserved size. [audio] */
    void processMidiControls (juce::MidiBuffer& midi);

    /** Whether the switch-back timer runs: only while a triggered switch waits to fall back, or
        for good once a MIDI binding drives a switch. [any] */
    bool isWatchingSwitches() const noexcept { return switchBacks.isRunning(); }

    /** A lookup list; a vector, so removals on the audio thread never reallocate. */
    using MidiLookupList = std::vector<MidiControl*>;

    juce::ThreadPool threadPool { 1, 0, juce::Thread::Priority::low };
    juce::Array<ParamGroup*> automatableGroups;
    juce::Array<int> automatableLocal;
    juce::Array<ParamGroup*> nonAutomatableGroups;
    juce::Array<int> nonAutomatableLocal;
    /** [kind: 0 note, 1 controller][channel: 0 any, 1-16][number] */
    std::array<std::array<std::array<MidiLookupList, 128>, 17>, 2> midiLookup;
    std::vector<MidiControl*> midiControlsToDelete;
    MidiControl* learningMidiControl = nullptr;
    bool ownsUndoManager = false;

private:
    void buildIndexTables (ParamGroup& group, bool automatable, juce::Array<ParamGroup*>& groups, juce::Array<int>& locals);
    void registerHostParameters();
    /** The group and local index of a parameter by its running index, or null. */
    ParamGroup* findGroup (const Param& param, int& localIndex) const;
    bool isValidHostIndex (int index) const noexcept;
    void notifyHost (const Param& param, float value);

    /** Keeps the switch-back timer running for good when control drives a switch. */
    void keepSwitchBacksRunningFor (const MidiControl& control);
    /** Applies the bindings of one lookup list; true when the list held any. [audio] */
    bool applyMidiControls (const MidiLookupList& list, const juce::MidiMessage& message);

    std::unique_ptr<juce::UndoManager> ownedUndoManager;
    /** The block's incoming MIDI while the bindings consume from it. [audio] */
    juce::MidiBuffer midiScratch;
    /** Lets the tree's triggered switches fall back, on the message thread. */
    SwitchBacks switchBacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace PluginParameters
