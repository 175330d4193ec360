#pragma once

#include "TypeParam.h"

#include <cstdint>

namespace PluginParameters
{

/**
    An integer parameter with a range, for T = int, signed char and long long.
    The normalised value is (v - min) / (max - min) in single precision; a normalised set
    rounds to the nearest integer, halves to even, and never leaves [min, max].
*/
template <typename T>
class IntTypeParam : public TypeParam<T>
{
public:
    IntTypeParam (const juce::String& paramName, bool isAutomatable, int saveType, T* variable, T minimum, T maximum);

    float getNormalisedValue() override;
    bool setNormalisedValue (float x) override;
    double getMin() const override { return static_cast<double> (min); }
    double getMax() const override { return static_cast<double> (max); }
    /** Lowers the bottom of the range (never above the default); raises the variable if needed. */
    void setMin (double newMin, bool notify) override;
    /** Raises the top of the range (never below the default); lowers the variable if needed. */
    void setMax (double newMax, bool notify) override;
    juce::var getValueAsVar() override;
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

    T min;
    T max;

protected:
    T fromXmlText (const juce::String& text) const override;
    juce::String toXmlText (const T& v) const override;
    float bringStagedIntoRange (T& staged) override;

private:
    /** (a - b) as float, exact in the wide unsigned type so that no range overflows. */
    static float difference (T a, T b) noexcept;
    float normalised (T v) const noexcept;
    T fromVar (const juce::var& v) const;
};

extern template class IntTypeParam<int>;
extern template class IntTypeParam<signed char>;
extern template class IntTypeParam<long long>;

} // namespace PluginParameters
