#pragma once

#include "TypeParam.h"

namespace PluginParameters
{

/** An on/off parameter: normalised 1 when true; XML "true"/"false". */
class BoolParam : public TypeParam<bool>
{
public:
    BoolParam (const juce::String& paramName, bool isAutomatable, int saveType, bool* variable);

    float getNormalisedValue() override;
    double getMin() const override { return 0.0; }
    double getMax() const override { return 1.0; }
    /** Stores x > 0.5; true when the value flipped. */
    bool setNormalisedValue (float x) override;
    juce::var getValueAsVar() override;
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

protected:
    bool fromXmlText (const juce::String& text) const override;
    juce::String toXmlText (const bool& v) const override;
    float bringStagedIntoRange (bool& staged) override;
};

} // namespace PluginParameters
