#pragma once

#include "Param.h"

namespace PluginParameters
{

/**
    A parameter bound to a variable of type T: the common load, save, apply and reset rules.
    Each kind supplies its XML text form and how a staged value is brought into range.
*/
template <typename T>
class TypeParam : public Param
{
public:
    TypeParam (const juce::String& paramName, bool isAutomatable, int saveType, T* variable)
        : Param (paramName, isAutomatable, saveType), value (variable), defaultValue (*variable), loadedValue (*variable)
    {
    }

    void loadFromXml (juce::XmlElement* xml, int mode) override
    {
        if (! loadsIn (mode))
            return;

        loadPending = true;
        loadedValue = (xml != nullptr && xml->hasAttribute (id)) ? fromXmlText (xml->getStringAttribute (id))
                                                                 : defaultValue;
        loadedNormalisedValue = bringStagedIntoRange (loadedValue);
    }

    void saveToXml (juce::XmlElement* xml, int mode) override
    {
        if (xml == nullptr || ! savesIn (mode) || (skipDefault && *value == defaultValue))
            return;

        xml->setAttribute (id, toXmlText (*value));
    }

    bool applyLoadedValue() override
    {
        const bool changed = loadPending && loadedValue != *value;

        if (changed)
            *value = loadedValue;

        loadPending = false;
        return changed;
    }

    bool resetToDefault() override
    {
        if (! (defaultValue != *value))
            return false;

        *value = defaultValue;
        return true;
    }

    T* value;
    T defaultValue;
    T loadedValue;

protected:
    /** The value an attribute's text stands for. */
    virtual T fromXmlText (const juce::String& text) const = 0;
    /** The attribute's text for a value. */
    virtual juce::String toXmlText (const T& v) const = 0;
    /** Clamps a staged value as the kind requires and returns its normalised form. */
    virtual float bringStagedIntoRange (T& staged) = 0;
};

} // namespace PluginParameters
