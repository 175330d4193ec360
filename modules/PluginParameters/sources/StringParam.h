#pragma once

#include "TypeParam.h"

namespace PluginParameters
{

/** A text parameter. Its normalised value is always 0; a set assigns `pendingText`. */
class StringParam : public TypeParam<juce::String>
{
public:
    StringParam (const juce::String& paramName, bool isAutomatable, int saveType, juce::String* variable);

    float getNormalisedValue() override { return 0.0f; }
    double getMin() const override { return 0.0; }
    double getMax() const override { return 1.0; }
    /** Ignores x, assigns `pendingText` and reports a change. */
    bool setNormalisedValue (float x) override;
    juce::var getValueAsVar() override;
    /** Sets the text through the change path; with an undo manager, edits with join share a transaction. */
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

    /** The text the next setNormalisedValue assigns. */
    juce::String pendingText;

protected:
    /** true when the current transaction's last action is a text edit of this parameter. */
    bool lastActionEdits (const juce::UndoManager& undoManager) const;

    juce::String fromXmlText (const juce::String& text) const override { return text; }
    juce::String toXmlText (const juce::String& v) const override { return v; }
    float bringStagedIntoRange (juce::String&) override { return 0.0f; }
};

} // namespace PluginParameters
