/*
 * Builds and links the parameter tree. Factories create parameters, keep them in ownedParams and
 * accept them only in strict local index order. Each parameter is numbered by a running
 * automatable or non-automatable counter. That counter is handed to a child group before it
 * registers and read back afterwards, so the numbering continues across the tree. Lookups that
 * fail log and answer shared neutral parameters. The unsaved-changes mark and the change hooks
 * travel along the parent links.
 */
#include "ParamGroup.h"

#include "FrameworkLog.h"
#include "MidiControl.h"
#include "ParamArray.h"
#include "PluginProcessor.h"

namespace PluginParameters
{

const std::shared_ptr<Param>& nullParam()
{
    // Created on first call and shared by every failed lookup of any group.
    static const auto param = std::make_shared<Param> ("null", false, SaveType::none);
    return param;
}

const std::shared_ptr<SwitchParam>& nullSwitchParam()
{
    // Its value is its own resting state and it has no processor, so an accidental
    // trigger changes nothing the program reads and notifies nobody.
    static const auto param = std::make_shared<SwitchParam> ("null", false);
    return param;
}

namespace
{
    /** A group named "MidiControls" would collide with the bindings element. */
    juce::String xmlNameFor (const juce::String& groupName)
    {
        return groupName == "MidiControls" ? juce::String ("MyMidiControls") : groupName;
    }

    /** Appends ":2", ":3" … to `name` until `isTaken` answers false, restarting the scan after each rename. */
    template <typename IsTaken>
    juce::String uniqueName (const juce::String& stem, IsTaken&& isTaken)
    {
        auto name = stem;

        // Each candidate is built from the stem, so suffixes never stack. For example, with "gain"
        // and "gain:2" taken, it tries "gain", then "gain:2", and returns "gain:3".
        for (int n = 2; isTaken (name); ++n)
            name = stem + ":" + juce::String (n);

        return name;
    }
}

ParamGroup::ParamGroup (const juce::String& groupName)
    : name (groupName), xmlName (xmlNameFor (groupName))
{
}

ParamGroup::~ParamGroup()
{
    // Bindings are handed to the processor's deletion queue rather than deleted here; without a
    // processor the list is only cleared.
    if (processor != nullptr && ! midiControls.isEmpty())
        processor->queueMidiControlsForDeletion (midiControls);

    midiControls.clear();

    // Bindings staged by a load that was never committed are deleted here.
    for (auto* staged : midiControlsToAdd)
        delete staged;

    // Child groups are only unlinked here; those created by the array factories are deleted
    // through ownedArrays.
    childGroups.clear();
    ownedArrays.clear (true);
    flagsBuffer.reset();
    params.clear();
    ownedParams.clear();
}

//==============================================================================
std::shared_ptr<BoolParam> ParamGroup::addBoolParam (int index, const juce::String& paramName, bool isAutomatable,
                                                     int saveType, bool* variable, bool makeUnique)
{
    return keep (index, std::make_shared<BoolParam> (paramName, isAutomatable, saveType, variable), makeUnique);
}

std::shared_ptr<BoolParam> ParamGroup::addBoolParam (int index, const juce::String& paramName, bool* variable,
                                                     bool isAutomatable, int saveType, bool makeUnique)
{
    // Same as the other overload, with the variable given second.
    return addBoolParam (index, paramName, isAutomatable, saveType, variable, makeUnique);
}

std::shared_ptr<StringParam> ParamGroup::addStringParam (int index, const juce::String& paramName, bool isAutomatable,
                                                         int saveType, juce::String* variable, bool makeUnique)
{
    return keep (index, std::make_shared<StringParam> (paramName, isAutomatable, saveType, variable), makeUnique);
}

std::shared_ptr<SwitchParam> ParamGroup::addSwitchParam (int index, const juce::String& paramName, bool isAutomatable)
{
    // Switches always ask for a unique id.
    return keep (index, std::make_shared<SwitchParam> (paramName, isAutomatable), true);
}

ParamArray* ParamGroup::addIntParamArray (int childIndex, const juce::String& arrayName, bool isAutomatable, int saveType,
                                          int* values, int* activeCount, int size, int minimum, int maximum,
                                          bool saveOnlyActive)
{
    return keepArray (childIndex, std::make_unique<IntTypeParamArray<int>> (arrayName, isAutomatable, saveType, values,
                                                                            activeCount, size, minimum, maximum,
                                                                            saveOnlyActive));
}

ParamArray* ParamGroup::addStringParamArray (int childIndex, const juce::String& arrayName, bool isAutomatable,
                                             int saveType, juce::String* values, int* activeCount, int size,
                                             bool saveOnlyActive)
{
    return keepArray (childIndex, std::make_unique<StringParamArray> (arrayName, isAutomatable, saveType, values,
                                                                      activeCount, size, saveOnlyActive));
}

ParamArray* ParamGroup::keepArray (int childIndex, std::unique_ptr<ParamArray> array)
{
    auto* raw = array.get();
    // Linking happens before ownership is taken, so the array registers its entries with the
    // inherited counters. The array is kept even when addParamGroup refuses its index.
    addParamGroup (childIndex, raw);
    ownedArrays.add (array.release());
    return raw;
}

//==============================================================================
bool ParamGroup::addParam (int index, const std::shared_ptr<Param>& param, bool makeUnique)
{
    // Only the next index is accepted. With 3 parameters held, index 3 is added, while index 4 is
    // logged and refused, though the factory still keeps the object.
    if (index != params.size())
    {
        logFailure (__LINE__, "You are not adding the parameters in the same order that you enumerated their indexes.");
        return false;
    }

    param->processor = processor;
    // This index is the tree-wide running count of the parameter's kind, not its local index. For
    // example, if the counter stands at 4, this automatable parameter gets 4 and the counter
    // becomes 5.
    param->index = param->automatable ? numAutomatable++ : numNonAutomatable++;

    // Only ids already in this group count as taken, so the same id may exist in another group.
    if (makeUnique)
        param->id = uniqueName (param->id, [this] (const juce::String& candidate)
        {
            return std::any_of (params.begin(), params.end(), [&] (const auto& p) { return p->id == candidate; });
        });

    params.add (param);
    return true;
}

void ParamGroup::addParamGroup (int index, ParamGroup* child)
{
    // A null child is ignored without logging.
    if (child == nullptr)
        return;

    if (index != childGroups.size())
    {
        logFailure (__LINE__, "You are not adding the parameter groups in the same order that you enumerated their indexes.");
        return;
    }

    // The child inherits the links and the counters before its addParameters runs, so its
    // parameters continue this group's numbering.
    child->processor = processor;
    child->undoManager = undoManager;
    child->parent = this;
    child->numAutomatable = numAutomatable;
    child->numNonAutomatable = numNonAutomatable;
    child->indexInParent = index;
    // The name must be unique only among the siblings already linked; the child is not in
    // childGroups yet.
    child->xmlName = uniqueName (child->xmlName, [this] (const juce::String& candidate)
    {
        return std::any_of (childGroups.begin(), childGroups.end(), [&] (auto* g) { return g->xmlName == candidate; });
    });

    child->addParameters();

    childGroups.add (child);
    // Copies the child's counters back, so later parameters and siblings are numbered after
    // everything the child registered.
    numAutomatable = child->numAutomatable;
    numNonAutomatable = child->numNonAutomatable;
}

bool ParamGroup::isValidParamIndex (int index) const
{
    // Rejects negative indexes as well as any index at or above the number of parameters.
    if (juce::isPositiveAndBelow (index, params.size()))
        return true;

    logFailure (__LINE__, "Param index out of bounds: " + juce::String (index) + " in ParamGroup with XML name: " + xmlName);
    return false;
}

void ParamGroup::logWrongKind() const
{
    logFailure (__LINE__, "You are trying to fetch a parameter with another type...");
}

const std::shared_ptr<Param>& ParamGroup::getParam (int index)
{
    return isValidParamIndex (index) ? params.getReference (index) : nullParam();
}

//==============================================================================
void ParamGroup::setChangedFlags (bool value, bool recursive)
{
    // Arrays narrow this to their active entries; children are always visited in full when
    // recursive.
    for (int i = 0; i < numParamsForBulkChange(); ++i)
        params.getReference (i)->changedForUi = value;

    if (recursive)
        for (auto* child : childGroups)
            child->setChangedFlags (value, true);
}

void ParamGroup::setNonSavedChanges (bool value)
{
    // Returning on no change also stops the propagation: a rise stops at the first ancestor
    // already marked, and a fall stops at the first descendant already clear.
    if (nonSavedChanges == value)
        return;

    nonSavedChanges = value;
    nonSavedChangesChanged();

    // A rise marks every ancestor, while a fall clears every descendant and never the parent.
    if (value)
    {
        if (parent != nullptr)
            parent->setNonSavedChanges (true);
    }
    else
    {
        for (auto* child : childGroups)
            child->setNonSavedChanges (false);
    }
}

void ParamGroup::callChangeHooks (int localIndex, int source)
{
    parameterChanged (localIndex, source);

    // Only the direct parent hears of the change, given the child's index in it and the local
    // index.
    if (parent != nullptr)
        parent->childParameterChanged (indexInParent, localIndex, source);
}

void ParamGroup::markChangeUnsaved (const Param& param)
{
    // Only parameters saved with presets mark the tree as unsaved.
    if (param.saveInPreset)
        setNonSavedChanges (true);
}

} // namespace PluginParameters
