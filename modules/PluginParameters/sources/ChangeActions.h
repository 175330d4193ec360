#pragma once

#include "Param.h"

namespace PluginParameters
{

class ParamGroup;
class StringParam;

/** The undo transaction name of a change of `param`: "Param: '<name>' changed." */
juce::String transactionName (const Param& param);

/** An undoable set from the user interface. The first perform runs as the user interface's own
    change; redo and undo run as program changes and mark the UI. [message] */
class UpdateParamFromUiAction : public juce::UndoableAction
{
public:
    UpdateParamFromUiAction (Param& paramToSet, float newNormalised, float oldNormalised);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 40; }

    Param& param;
    PluginProcessor* processor;
    float newValue;
    float oldValue;
    bool firstPerform = true;
};

/** An undoable text edit of a string parameter. [message] */
class UpdateStringParamAction : public juce::UndoableAction
{
public:
    UpdateStringParamAction (StringParam& paramToSet, const juce::String& newText, const juce::String& oldText, int source);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 40; }

    StringParam& param;
    juce::String newText;
    juce::String oldText;
    int source;
    bool firstPerform = true;
};

/** Carries out the rest of a change on the processor's pool, for parameters whose reactions
    must not run on the caller's thread. [job] */
class runAfterParamChangeThread : public juce::ThreadPoolJob
{
public:
    runAfterParamChangeThread (int localIndex, ParamGroup& group, Param& param, float value,
                               int source, int operation, int uiMark);

    JobStatus runJob() override;

    int localIndex;
    ParamGroup& group;
    Param& param;
    float value;
    int source;
    int operation;
    int uiMark;
};

} // namespace PluginParameters
