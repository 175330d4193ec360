#pragma once

#include "TypeParam.h"
#include "ValueMaps.h"

#include <optional>

namespace PluginParameters
{

/**
    A real-valued parameter (T = float or double) whose normalised and UI values go through
    its own value map (LogWith0Map or IdentityMap). The variable is clamped into the range
    at registration, and the clamped value becomes the default.

    A UI value set without an undo manager on a parameter the host cannot automate is kept as
    given, in T's precision (a typed tempo stays 97, not 96.9999989): the change path carries
    only a float, so the value waits in `pendingValue` for the set it makes, as a text parameter's
    pending text does. Host sets and undoable sets go through the float as before.
*/
template <typename T, typename Map>
class FloatTypeParam : public TypeParam<T>, public Map
{
public:
    FloatTypeParam (const juce::String& paramName, bool isAutomatable, int saveType, T* variable, T minimum, T maximum);

    float getNormalisedValue() override;
    /** Assigns pendingValue when there is one, else the value of x; true when the value moved
        by more than 1e-6. */
    bool setNormalisedValue (float x) override;
    double getMin() const override { return static_cast<double> (this->lowMapped); }
    double getMax() const override { return static_cast<double> (this->highMapped); }
    void setMin (double newMin, bool notify) override;
    void setMax (double newMax, bool notify) override;
    juce::var getValueAsVar() override;
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

    /** The value the next setNormalisedValue assigns in place of the normalised value's. */
    std::optional<T> pendingValue;

protected:
    T fromXmlText (const juce::String& text) const override;
    juce::String toXmlText (const T& v) const override;
    float bringStagedIntoRange (T& staged) override { return this->valueToNormalised (staged); }
};

extern template class FloatTypeParam<float, LogWith0Map<float>>;
extern template class FloatTypeParam<double, LogWith0Map<double>>;
extern template class FloatTypeParam<double, IdentityMap<double>>;

} // namespace PluginParameters
