#pragma once

#include "BoolParam.h"
#include "FloatTypeParam.h"
#include "IntTypeParam.h"
#include "StringParam.h"
#include "SwitchParam.h"

#include <memory>

namespace PluginParameters
{

class MidiControl;
class ParamArray;
class PluginProcessor;

/** The neutral parameter that lookups answer after logging a bad index. */
const std::shared_ptr<Param>& nullParam();
/** The neutral switch that the typed lookup answers after logging a failure. */
const std::shared_ptr<SwitchParam>& nullSwitchParam();

/**
    A node of the parameter tree. It owns the parameters its factories create, keeps them in
    index order, links child groups (which belong to their owners), hands its processor and undo
    manager down the tree, and carries the hooks through which its owner reacts to changes.

    Registration happens once, in addParameters, with one factory call per parameter and an
    explicit index: the same local index that parameterChanged later receives.

    Threads: registration on the constructing thread; the change hooks run on the thread of the
    change (host threads, message thread, audio thread for MIDI); loads and saves on the caller's.
*/
class ParamGroup
{
public:
    explicit ParamGroup (const juce::String& groupName);
    virtual ~ParamGroup();

    /** Sets changedForUi of every parameter (of an array: every active entry), and with recursive
        of every child's. */
    virtual void setChangedFlags (bool value, bool recursive);
    /** Called each time nonSavedChanges flips. */
    virtual void nonSavedChangesChanged() {}
    /** Writes the group's attributes, bindings and (with recursive) children into parent, or into
        a child element of parent named xmlName when ownElement is set. */
    virtual void saveToXml (juce::XmlElement* parent, bool ownElement, bool recursive, int mode);
    /** Writes the group as a document named after the group, whole or not at all: on failure
        the previous file stays as it was and the result says why. Clears nonSavedChanges on
        success. [message] */
    virtual juce::Result saveToFile (const juce::File& file, bool recursive, const juce::String& dtd, int mode);
    virtual bool moveFileToTrash (const juce::File& file);
    virtual bool moveFile (const juce::File& from, const juce::File& to);
    /** Stages the values of xml (defaults where missing) and reads the bindings. */
    virtual void loadFromXml (juce::XmlElement* xml, bool recursive, int mode);
    /** Stages a preset-form file; nothing is staged, and the result says why, when it is
        missing, unreadable or not this group's document. [message] */
    virtual juce::Result loadFromFile (const juce::File& file, int mode);
    virtual void applyLoadedValuesSilently (bool recursive);
    virtual void applyLoadedValues (bool force, bool setChanged, bool recursive);
    virtual void resetToDefaultsSilently (bool recursive);
    virtual void resetToDefaults (bool force, bool setChanged, bool recursive);
    /** Called on the parent after a child's parameterChanged. */
    virtual void childParameterChanged (int /*childIndex*/, int /*paramIndex*/, int /*source*/) {}
    /** The owner's reaction to a change of its parameter with that local index. */
    virtual void parameterChanged (int /*paramIndex*/, int /*source*/) {}
    virtual void beforeBulkChange() {}
    virtual void afterBulkChange() {}
    /** Registers the group's parameters and children; runs once, after linking. */
    virtual void addParameters() = 0;

    //==============================================================================
    // Factories: each creates a parameter, adds it at `index` and keeps it, accepted or not.

    std::shared_ptr<BoolParam> addBoolParam (int index, const juce::String& paramName, bool isAutomatable, int saveType,
                                             bool* variable, bool makeUnique = true);
    std::shared_ptr<BoolParam> addBoolParam (int index, const juce::String& paramName, bool* variable,
                                             bool isAutomatable, int saveType, bool makeUnique = true);

    template <typename T>
    std::shared_ptr<IntTypeParam<T>> addIntParam (int index, const juce::String& paramName, bool isAutomatable, int saveType,
                                                  T* variable, T minimum, T maximum, bool makeUnique = true)
    {
        return keep (index, std::make_shared<IntTypeParam<T>> (paramName, isAutomatable, saveType, variable, minimum, maximum),
                     makeUnique);
    }

    /** A real-valued parameter; Map is LogWith0Map<float>, LogWith0Map<double> or IdentityMap<double>. */
    template <typename Map>
    std::shared_ptr<FloatTypeParam<typename Map::ValueType, Map>>
        addFloatParam (int index, const juce::String& paramName, bool isAutomatable, int saveType,
                       typename Map::ValueType* variable, typename Map::ValueType minimum,
                       typename Map::ValueType maximum, bool makeUnique = true)
    {
        using T = typename Map::ValueType;
        return keep (index, std::make_shared<FloatTypeParam<T, Map>> (paramName, isAutomatable, saveType, variable, minimum, maximum),
                     makeUnique);
    }

    std::shared_ptr<StringParam> addStringParam (int index, const juce::String& paramName, bool isAutomatable, int saveType,
                                                 juce::String* variable, bool makeUnique = true);
    /** A switch: saved nowhere; duplicate names are always made unique. */
    std::shared_ptr<SwitchParam> addSwitchParam (int index, const juce::String& paramName, bool isAutomatable);

    ParamArray* addIntParamArray (int childIndex, const juce::String& arrayName, bool isAutomatable, int saveType,
                                  int* values, int* activeCount, int size, int minimum, int maximum, bool saveOnlyActive);
    ParamArray* addStringParamArray (int childIndex, const juce::String& arrayName, bool isAutomatable, int saveType,
                                     juce::String* values, int* activeCount, int size, bool saveOnlyActive);

    /** Adds a parameter at the next local index (logs and refuses any other index). */
    bool addParam (int index, const std::shared_ptr<Param>& param, bool makeUnique);
    /** Links a child group at the next child index and runs its addParameters. */
    void addParamGroup (int index, ParamGroup* child);

    /** The parameter with that local index, or the neutral parameter after logging. */
    const std::shared_ptr<Param>& getParam (int index);

    /** The parameter with that local index as kind T, or the neutral switch after logging. */
    template <typename T>
    std::shared_ptr<T> getTypedParam (int index)
    {
        if (! isValidParamIndex (index))
            return nullSwitchParam();

        if (auto typed = std::dynamic_pointer_cast<T> (params.getReference (index)))
            return typed;

        logWrongKind();
        return nullSwitchParam();
    }

    /** Stores the unsaved-changes mark; a rise goes up the tree, a fall down it. */
    void setNonSavedChanges (bool value);

    //==============================================================================
    // MIDI-learn bindings of this group's parameters.

    /** Appends a binding (owned from now on) and registers it with the processor. [message] */
    void addMidiControl (MidiControl* control);
    /** Removes a binding; the processor deletes it at its next block. [message] */
    void removeMidiControl (MidiControl* control);
    /** Applies the bindings staged by a load and the removals it queued. [message] */
    void commitMidiControlChanges();
    /** Stages the bindings of the group's element (state mode only). [message] */
    void loadMidiControlsFromXml (juce::XmlElement* xml, int mode);
    /** Writes the bindings of this group and of the groups below it, and no value, for an owner
        that keeps them apart from the values: a child element of parent named xmlName holding
        the group's "MidiControls" in state form and such an element for each child group with
        bindings below it. No element where there is no binding. [message] */
    void saveMidiControlTreeToXml (juce::XmlElement& parent) const;
    /** Replaces the bindings of this group and of the groups below it by those of element, as
        saveMidiControlTreeToXml wrote it (null, or a missing child element, for none), and
        commits them. Values stay as they are. [message] */
    void loadMidiControlTreeFromXml (juce::XmlElement* element);

    //==============================================================================
    // The change path's steps on this group.

    /** Calls parameterChanged, then the parent's childParameterChanged. */
    void callChangeHooks (int localIndex, int source);
    /** Marks unsaved changes up the tree when the parameter saves with presets. */
    void markChangeUnsaved (const Param& param);

    //==============================================================================
    bool nonSavedChanges = true;
    juce::Array<MidiControl*> midiControlsToAdd;
    juce::Array<MidiControl*> midiControlsToRemove;
    ParamGroup* parent = nullptr;
    int numAutomatable = 0;
    int numNonAutomatable = 0;
    int indexInParent = 0;
    juce::String name;
    juce::String xmlName;
    bool prefixHostNames = true;
    juce::Array<ParamGroup*> childGroups;
    juce::Array<std::shared_ptr<Param>> ownedParams;
    juce::OwnedArray<ParamArray> ownedArrays;
    PluginProcessor* processor = nullptr;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<MidiControl*> midiControls;
    juce::Array<std::shared_ptr<Param>> params;
    std::unique_ptr<bool[]> flagsBuffer;

protected:
    /** How many parameters, from local index 0, a bulk apply, reset or UI mark works on. */
    virtual int numParamsForBulkChange() const { return params.size(); }
    /** Whether resetToDefaults resets this parameter. */
    virtual bool resetsWithDefaults (const Param& param) const { return param.loadInPreset; }
    /** Whether the resets commit the bindings staged by a load. */
    virtual bool resetCommitsBindings() const { return true; }

private:
    friend class PluginProcessor;

    template <typename P>
    std::shared_ptr<P> keep (int index, std::shared_ptr<P> param, bool makeUnique)
    {
        addParam (index, param, makeUnique);
        ownedParams.add (param);
        return param;
    }

    ParamArray* keepArray (int childIndex, std::unique_ptr<ParamArray> array);
    bool isValidParamIndex (int index) const;
    void logWrongKind() const;
    void saveMidiControlsToXml (juce::XmlElement& element, int mode) const;
    template <typename Action>
    void forEachBulkParam (Action&& action)
    {
        for (int i = 0; i < numParamsForBulkChange(); ++i)
            action (*params.getReference (i));
    }
    /** Hands every binding of this group and its own arrays to the processor's deletion queue. */
    void releaseMidiControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamGroup)
};

} // namespace PluginParameters
