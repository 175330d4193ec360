#pragma once

#include "ParamGroup.h"

namespace PluginParameters
{

/**
    A child group of N like parameters named v0, v1, … bound to an owner's array of values.
    Only the active entries (the first *activeCount, or all when activeCount is null) take part
    in bulk changes, and with saveOnlyActive only they are saved.
*/
class ParamArray : public ParamGroup
{
public:
    ParamArray (const juce::String& arrayName, bool isAutomatable, int saveTypeOfEntries, int* activeCountVariable,
                int numEntries, bool onlySaveActive);

    void saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode) override;
    /** setMin on every active entry. */
    virtual void setMinAll (bool notify, double newMin);
    /** setMax on every active entry. */
    virtual void setMaxAll (bool notify, double newMax);

    /** How many entries are in use. */
    int getActiveCount() const noexcept;

    int* activeCount;
    int size;
    bool saveOnlyActive;
    bool limitToActive = true;
    bool automatable;
    int saveType;

protected:
    int numParamsForBulkChange() const override;
    bool resetsWithDefaults (const Param&) const override { return true; }
    bool resetCommitsBindings() const override { return false; }
};

/** An array group over an owner's array of T. */
template <typename T>
class TypeParamArray : public ParamArray
{
public:
    TypeParamArray (const juce::String& arrayName, bool isAutomatable, int saveTypeOfEntries, T* valuesArray,
                    int* activeCountVariable, int numEntries, bool onlySaveActive)
        : ParamArray (arrayName, isAutomatable, saveTypeOfEntries, activeCountVariable, numEntries, onlySaveActive),
          values (valuesArray)
    {
    }

    T* values;
};

/** An array of integer parameters sharing one range. */
template <typename T>
class IntTypeParamArray : public TypeParamArray<T>
{
public:
    IntTypeParamArray (const juce::String& arrayName, bool isAutomatable, int saveTypeOfEntries, T* valuesArray,
                       int* activeCountVariable, int numEntries, T minimum, T maximum, bool onlySaveActive)
        : TypeParamArray<T> (arrayName, isAutomatable, saveTypeOfEntries, valuesArray, activeCountVariable, numEntries,
                             onlySaveActive),
          min (minimum), max (maximum)
    {
    }

    void addParameters() override
    {
        for (int i = 0; i < this->size; ++i)
            this->addIntParam (i, "v" + juce::String (i), this->automatable, this->saveType, this->values + i, min, max, false);
    }

    T min;
    T max;
};

/** An array of string parameters. */
class StringParamArray : public TypeParamArray<juce::String>
{
public:
    using TypeParamArray<juce::String>::TypeParamArray;

    void addParameters() override;
};

} // namespace PluginParameters
