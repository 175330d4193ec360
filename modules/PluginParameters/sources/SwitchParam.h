#pragma once

#include "TypeParam.h"

#include <juce_events/juce_events.h>

namespace PluginParameters
{

/**
    A momentary trigger. A trigger from the user interface sets it true through the change path;
    150 ms later it falls back to false, telling the host without calling the group or marking
    the UI. A switch set true by the host stays true until the host sets it false.
    It owns its value and is never written to or read from XML.
*/
class SwitchParam : public TypeParam<bool>
{
public:
    /** The switch's fall-back timer. [message] */
    class SwitchBackToFalse : public juce::Timer
    {
    public:
        explicit SwitchBackToFalse (SwitchParam* owner) : param (owner) {}
        void timerCallback() override;

        SwitchParam* param;
        bool* target = nullptr;
    };

    SwitchParam (const juce::String& paramName, bool isAutomatable);
    ~SwitchParam() override;

    float getNormalisedValue() override;
    double getMin() const override { return 0.0; }
    double getMax() const override { return 1.0; }
    /** Stores x > 0.5: a rise reports a change; a fall marks the UI and reports none. */
    bool setNormalisedValue (float x) override;
    void loadFromXml (juce::XmlElement*, int) override { loadPending = false; }
    void saveToXml (juce::XmlElement*, int) override {}
    juce::var getValueAsVar() override;
    /** Triggers the switch, whatever v holds. [message] */
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

    bool switchState = false;
    SwitchBackToFalse switchBack { this };

protected:
    bool fromXmlText (const juce::String&) const override { return false; }
    juce::String toXmlText (const bool&) const override { return {}; }
    float bringStagedIntoRange (bool&) override { return 0.0f; }
};

} // namespace PluginParameters
