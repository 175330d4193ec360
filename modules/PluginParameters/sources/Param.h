#pragma once

#include "FrameworkCodes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace PluginParameters
{

class PluginProcessor;

/**
    A parameter: a typed handle on a member variable of its owner, which it never owns.

    This base is also the neutral parameter (`nullParam`): every virtual operation does nothing
    and answers 0, false or an empty var. The typed kinds derive from TypeParam.

    Threads: values are plain variables without locks; the host sets them on its threads, the
    editor on the message thread, MIDI on the audio thread. `changedForUi` is written by any of
    them and read and cleared by the editor's timer.
*/
class Param
{
public:
    /** Builds a parameter whose name and ID are `name`, with the load/save flags of `saveType`. */
    Param (const juce::String& name, bool automatable, int saveType);
    virtual ~Param() = default;

    /** The value in 0..1; may clamp the bound variable into its range. */
    virtual float getNormalisedValue() { return 0.0f; }
    /** Stages a value from the attribute named by `id` of `xml` (the default when missing). */
    virtual void loadFromXml (juce::XmlElement*, int /*mode*/) {}
    virtual void setMin (double /*newMin*/, bool /*notify*/) {}
    virtual void setMax (double /*newMax*/, bool /*notify*/) {}
    /** Lower end of the UI value's range. */
    virtual double getMin() const { return 0.0; }
    /** Upper end of the UI value's range. */
    virtual double getMax() const { return 0.0; }
    /** Writes the attribute named by `id` in the kind's text form. */
    virtual void saveToXml (juce::XmlElement*, int /*mode*/) {}
    /** Sets the variable from a normalised value; true when it changed. */
    virtual bool setNormalisedValue (float) { return false; }
    /** Commits the staged value; true when it changed. */
    virtual bool applyLoadedValue() { return false; }
    /** true when the variable differed from its default. */
    virtual bool resetToDefault() { return false; }
    /** The UI value: the plain value, or the mapped value for real-valued kinds. */
    virtual juce::var getValueAsVar() { return {}; }
    /** Sets from a UI value through the change path. [message, audio for MIDI] */
    virtual void setValueFromVar (const juce::var&, juce::UndoManager*, bool /*joinTransaction*/, int /*source*/) {}

    /** For an owner that has changed the bound variable itself: tells the host, marks the UI,
        and with notifyGroup calls the group's parameterChanged. */
    void notifyValueChanged (bool notifyGroup, int source);
    /** As notifyValueChanged, without marking the UI. */
    void notifyValueChangedSilently (bool notifyGroup, int source);
    /** Commits a staged value and reports it (a group's apply). */
    void applyLoadedValueAndNotify (bool force, bool setChanged);
    /** Resets to the default and reports it (a group's reset). */
    void resetToDefaultAndNotify (bool force, bool setChanged);
    /** The user interface's set path, directly or through an undoable action. */
    void setNormalisedValueFromUi (float normalised, juce::UndoManager* undoManager, bool joinTransaction, int source);

    bool savesIn (int mode) const noexcept;
    bool loadsIn (int mode) const noexcept;

    bool automatable;
    juce::String name;
    juce::String id;
    /** Written by whoever changes the value; read and cleared by the editor. */
    std::atomic<bool> changedForUi { false };
    int index = 0;
    PluginProcessor* processor = nullptr;
    bool loadInState = false, saveInState = false, loadInPreset = false, saveInPreset = false;
    bool skipDefault = true;
    bool notifyGroupEvenIfUnchanged = false;
    bool runAfterChangeInThread = false;
    bool hostGesture = false;
    bool loadPending = false;
    float loadedNormalisedValue = 0.0f;

private:
    void reportBulkChange (bool changed, bool force, bool setChanged, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Param)
};

} // namespace PluginParameters
