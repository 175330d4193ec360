/*
 * Maps a bool variable onto a normalised 0 or 1, turns values above a threshold into true, and
 * converts to and from var and XML text.
 */
#include "BoolParam.h"

#include "XmlNumbers.h"

namespace PluginParameters
{

BoolParam::BoolParam (const juce::String& paramName, bool isAutomatable, int saveType, bool* variable)
    : TypeParam<bool> (paramName, isAutomatable, saveType, variable)
{
}

float BoolParam::getNormalisedValue()
{
    return *value ? 1.0f : 0.0f;
}

bool BoolParam::setNormalisedValue (float x)
{
    // Values strictly above the middle become true: 0.5 itself stays false, 0.51 gives true.
    const bool newValue = x > 0.5f;
    const bool changed = newValue != *value;
    *value = newValue;
    return changed;
}

juce::var BoolParam::getValueAsVar()
{
    return *value;
}

void BoolParam::setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source)
{
    // The var is turned into 0 or 1 and handed to setNormalisedValueFromUi with the given undo
    // manager, transaction flag and source.
    setNormalisedValueFromUi (static_cast<bool> (v) ? 1.0f : 0.0f, undoManager, joinTransaction, source);
}

bool BoolParam::fromXmlText (const juce::String& text) const
{
    return XmlNumbers::toBool (text);
}

juce::String BoolParam::toXmlText (const bool& v) const
{
    return v ? "true" : "false";
}

float BoolParam::bringStagedIntoRange (bool& staged)
{
    return staged ? 1.0f : 0.0f;
}

} // namespace PluginParameters
