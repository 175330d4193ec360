/*
 * Implements the root processor of the parameter tree. initialise registers the tree's parameters,
 * then fills two pairs of tables, one for automatable and one for non-automatable parameters, that
 * map a parameter's running index to its group and its position in that group's list; it then adds
 * one HostParameter per automatable index. The host's getters and setParameter read those tables.
 * Other changes go through dispatchParamChange, which notifies the host first, then either queues
 * a runAfterParamChangeThread job on the single low-priority pool thread or sets the value, marks
 * the unsaved change and calls the group's hooks itself. State is saved and restored as checked
 * XML whose root tag is the processor's name.
 */
#include "PluginProcessor.h"

#include "ChangeActions.h"
#include "CheckedXml.h"
#include "FrameworkLog.h"
#include "HostParameter.h"
#include "MidiControl.h"
#include "PoolThreads.h"

namespace PluginParameters
{

namespace
{
    /** How long the destructor waits for the change thread to end. */
    constexpr int changeThreadEndMs = 10000;
}

PluginProcessor::PluginProcessor (const juce::String& pluginName, const BusesProperties& buses)
    : ParamGroup (pluginName), juce::AudioProcessor (buses)
{
    // Reserved up front so that processMidiControls, swapping a block's events into this buffer
    // and adding them back, need not allocate on the audio thread while a block's MIDI fits in it.
    midiScratch.ensureSize (4096);
    // The audio thread clears this list after each block, which keeps its capacity, so up to 64
    // queued deletions never reallocate.
    midiControlsToDelete.reserve (64);
}

PluginProcessor::~PluginProcessor()
{
    // Drops queued jobs and interrupts a running one, waiting up to a second. The end jobs queued
    // next then run soon instead of waiting behind pending change jobs.
    threadPool.removeAllJobs (true, 1000);

    // Its thread is given time to end: the pool's own destructor kills a thread that has not
    // ended within half a second, which aborts a host on a loaded machine.
    if (! endPoolThreads (threadPool, changeThreadEndMs))
        logFailure (__LINE__, "the change thread did not end in time");

    // The root's own bindings (and its arrays') go now: the root group is destroyed after this
    // processor, when there is no deletion queue left to hand them to.
    releaseMidiControls();

    // Bindings queued for deletion but not yet reached by an audio block; deleteMidiControl also
    // takes each out of its lookup list.
    for (auto* control : midiControlsToDelete)
        deleteMidiControl (control);

    midiControlsToDelete.clear();

    // The processor owns the binding being learnt, since setLearningMidiControl deletes the
    // previous one.
    delete learningMidiControl;
    learningMidiControl = nullptr;

    // Only an undo manager created by initialise is deleted here; undoManager may point to one
    // owned elsewhere.
    if (ownsUndoManager)
        ownedUndoManager.reset();

    undoManager = nullptr;
}

void PluginProcessor::initialise()
{
    ownsUndoManager = true;
    // By juce::UndoManager's constructor, at most 30000 units are kept, but never fewer than 30
    // transactions.
    ownedUndoManager = std::make_unique<juce::UndoManager> (30000, 30);
    undoManager = ownedUndoManager.get();
    processor = this;

    addParameters();

    // Filled with null groups and zero positions, so an index that no parameter claims stays null.
    automatableGroups.insertMultiple (0, nullptr, numAutomatable);
    automatableLocal.insertMultiple (0, 0, numAutomatable);
    buildIndexTables (*this, true, automatableGroups, automatableLocal);

    nonAutomatableGroups.insertMultiple (0, nullptr, numNonAutomatable);
    nonAutomatableLocal.insertMultiple (0, 0, numNonAutomatable);
    buildIndexTables (*this, false, nonAutomatableGroups, nonAutomatableLocal);

    // addParameter passes ownership of each adapter to juce::AudioProcessor.
    registerHostParameters();
    // Collects the finished tree's switches; a switch already armed starts the timer at once.
    switchBacks.watch (*this);
}

// Walks depth first, a group's own parameters before its children. Example: root holds a
// (automatable, index 0) and b (non-automatable, index 0), and its child holds c (automatable,
// index 1). The automatable tables become groups [root, child] and locals [0, 0].
void PluginProcessor::buildIndexTables (ParamGroup& group, bool automatable, juce::Array<ParamGroup*>& groups,
                                        juce::Array<int>& locals)
{
    for (int i = 0; i < group.params.size(); ++i)
    {
        const auto& param = *group.params.getReference (i);

        // An index outside the table is skipped silently. With a duplicate index, the later visit
        // wins, so a child overrides its parent.
        if (param.automatable == automatable && juce::isPositiveAndBelow (param.index, groups.size()))
        {
            groups.set (param.index, &group);
            locals.set (param.index, i);
        }
    }

    for (auto* child : group.childGroups)
        buildIndexTables (*child, automatable, groups, locals);
}

void PluginProcessor::registerHostParameters()
{
    for (int i = 0; i < numAutomatable; ++i)
        addParameter (new HostParameter (*this, i));
}

ParamGroup* PluginProcessor::findGroup (const Param& param, int& localIndex) const
{
    const auto& groups = param.automatable ? automatableGroups : nonAutomatableGroups;
    const auto& locals = param.automatable ? automatableLocal : nonAutomatableLocal;

    if (! juce::isPositiveAndBelow (param.index, groups.size()))
        return nullptr;

    // localIndex is written only on success; on null it keeps the caller's value.
    localIndex = locals[param.index];
    return groups[param.index];
}

bool PluginProcessor::isValidHostIndex (int index) const noexcept
{
    // Before initialise, the table is empty, so every index is rejected.
    return juce::isPositiveAndBelow (index, numAutomatable) && index < automatableGroups.size();
}

//==============================================================================
void PluginProcessor::notifyHost (const Param& param, float value)
{
    if (! isValidHostIndex (param.index))
        return;

    auto* hostParameter = getParameters()[param.index];

    if (hostParameter == nullptr)
        return;

    // The bracketing makes the host record the change as one touch.
    if (param.hostGesture)
        hostParameter->beginChangeGesture();

    sendParamChangeMessageToListeners (param.index, value);

    if (param.hostGesture)
        hostParameter->endChangeGesture();
}

void PluginProcessor::dispatchParamChange (Param* param, int source, int operation, int uiMark, float value)
{
    if (param == nullptr)
        return;

    // The host hears of the value before it is set, even if the set then reports no change.
    if (param->automatable)
        notifyHost (*param, value);

    int localIndex = 0;
    auto* group = findGroup (*param, localIndex);

    // The job receives source, operation and uiMark; this call sets nothing and marks no UI
    // itself.
    if (param->runAfterChangeInThread && group != nullptr)
    {
        threadPool.addJob (new runAfterParamChangeThread (localIndex, *group, *param, value, source, operation, uiMark), true);
        return;
    }

    switch (operation)
    {
        case ChangeOperation::notifyOnly:
            break;

        case ChangeOperation::set:
            // false means the value did not change. Hooks are skipped, and only UiMark::always
            // still marks the UI.
            if (! param->setNormalisedValue (value))
            {
                if (uiMark == UiMark::always)
                    param->changedForUi = true;

                return;
            }

            if (group != nullptr)
            {
                group->markChangeUnsaved (*param);
                group->callChangeHooks (localIndex, source);
            }
            break;

        case ChangeOperation::notifyGroup:
            if (group != nullptr)
                group->callChangeHooks (localIndex, source);
            break;

        // An unknown operation marks nothing.
        default:
            return;
    }

    // Reached after a changed set or after either notify operation. Example: a set with ifChanged
    // whose value is unchanged has already returned.
    if (uiMark > UiMark::none)
        param->changedForUi = true;
}

//==============================================================================
const juce::String PluginProcessor::getName() const
{
    return name;
}

int PluginProcessor::getNumParameters()
{
    return numAutomatable;
}

const juce::String PluginProcessor::getParameterName (int index)
{
    if (! isValidHostIndex (index))
        return {};

    auto* group = automatableGroups[index];
    auto hostName = group->params[automatableLocal[index]]->id;

    // The root, whose parent is null, is never prefixed. Example: cutoff in Filter inside Voice,
    // both prefixing, gives Voice_Filter_cutoff.
    for (; group != nullptr && group->parent != nullptr; group = group->parent)
        if (group->prefixHostNames)
            hostName = group->xmlName + "_" + hostName;

    return hostName;
}

const juce::String PluginProcessor::getParameterText (int index)
{
    // The normalised value to two decimals, e.g. 0.5 becomes 0.50.
    return juce::String (getParameter (index), 2);
}

float PluginProcessor::getParameter (int index)
{
    if (! isValidHostIndex (index))
        return 0.0f;

    return automatableGroups[index]->params[automatableLocal[index]]->getNormalisedValue();
}

void PluginProcessor::setParameter (int index, float value)
{
    if (! isValidHostIndex (index))
        return;

    auto* group = automatableGroups[index];
    const int localIndex = automatableLocal[index];
    auto& param = *group->params[localIndex];

    // Uses the hostSet operation; the host is not told back because it made the change.
    if (param.runAfterChangeInThread)
    {
        threadPool.addJob (new runAfterParamChangeThread (localIndex, *group, param, value, ChangeSource::host,
                                                          ChangeOperation::hostSet, UiMark::ifChanged),
                           true);
        return;
    }

    if (param.setNormalisedValue (value))
    {
        group->markChangeUnsaved (param);
        group->callChangeHooks (localIndex, ChangeSource::host);
        param.changedForUi = true;
    }
    else if (param.notifyGroupEvenIfUnchanged)
    {
        group->callChangeHooks (localIndex, ChangeSource::host);
    }
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement element (getName());
    saveToXml (&element, false, true, XmlMode::state);
    CheckedXml::writeStateBlock (element, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = CheckedXml::parseStateBlock (data, sizeInBytes);

    // Null when the block fails its check. A different root tag means state from another
    // processor, which is ignored.
    if (xml == nullptr || ! xml->hasTagName (getName()))
        return;

    loadFromXml (xml.get(), true, XmlMode::state);
    applyLoadedValues (true, true, true);
}

} // namespace PluginParameters
