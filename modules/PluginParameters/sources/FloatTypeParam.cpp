/*
 * Implements the float and double parameter. Its range is kept both raw and through the map, and
 * normalised conversions go through the map's methods. A one-shot pendingValue lets a UI set on a
 * non-automatable parameter land exactly: setValueFromVar stores it, then starts the normalised
 * set, whose setNormalisedValue consumes it. Changes of min and max never cross the default, and
 * they pull the variable and loadedValue into the new range.
 */
#include "FloatTypeParam.h"

#include "XmlNumbers.h"

#include <utility>

namespace PluginParameters
{

template <typename T, typename Map>
FloatTypeParam<T, Map>::FloatTypeParam (const juce::String& paramName, bool isAutomatable, int saveType,
                                        T* variable, T minimum, T maximum)
    : TypeParam<T> (paramName, isAutomatable, saveType, variable)
{
    this->min = minimum;
    this->max = maximum;
    this->updateMinMapped();
    this->updateMaxMapped();

    *variable = std::clamp (*variable, minimum, std::max (minimum, maximum));
    this->defaultValue = this->loadedValue = *variable;
}

template <typename T, typename Map>
float FloatTypeParam<T, Map>::getNormalisedValue()
{
    return this->valueToNormalised (*this->value);
}

template <typename T, typename Map>
bool FloatTypeParam<T, Map>::setNormalisedValue (float x)
{
    const T old = *this->value;
    *this->value = pendingValue.has_value() ? *std::exchange (pendingValue, std::nullopt) : this->normalisedToValue (x);
    // A move of 1e-6 or less is assigned but not reported as a change.
    return std::abs (*this->value - old) > static_cast<T> (1e-6f);
}

template <typename T, typename Map>
void FloatTypeParam<T, Map>::setMin (double newMin, bool notify)
{
    const auto m = static_cast<T> (newMin);

    // Written as a negated comparison so that a NaN bound is rejected too, since every comparison
    // with NaN is false.
    if (! (m <= this->defaultValue))
        return;

    this->min = m;
    this->updateMinMapped();

    if (*this->value < m)
    {
        *this->value = m;

        if (notify)
            this->notifyValueChangedSilently (false, ChangeSource::program);
    }

    // loadedValue is kept inside the new range as well as the live value.
    if (this->loadedValue < m)
        this->loadedValue = m;
}

template <typename T, typename Map>
void FloatTypeParam<T, Map>::setMax (double newMax, bool notify)
{
    const auto m = static_cast<T> (newMax);

    if (! (m >= this->defaultValue))
        return;

    this->max = m;
    this->updateMaxMapped();

    if (*this->value > m)
    {
        *this->value = m;

        if (notify)
            this->notifyValueChangedSilently (false, ChangeSource::program);
    }

    if (this->loadedValue > m)
        this->loadedValue = m;
}

template <typename T, typename Map>
juce::var FloatTypeParam<T, Map>::getValueAsVar()
{
    return static_cast<double> (this->valueToMapped (*this->value));
}

template <typename T, typename Map>
void FloatTypeParam<T, Map>::setValueFromVar (const juce::var& v, juce::UndoManager* undoManager,
                                              bool joinTransaction, int source)
{
    const auto y = static_cast<T> (static_cast<double> (v));

    // The value is kept in T's precision only for a non-automatable parameter set without an undo
    // manager on a processor. The set started below then assigns it instead of the float's round
    // trip.
    if (! this->automatable && undoManager == nullptr && this->processor != nullptr)
        pendingValue = this->mappedToValue (y);

    this->setNormalisedValueFromUi (this->mappedToNormalised (y), undoManager, joinTransaction, source);
}

template <typename T, typename Map>
T FloatTypeParam<T, Map>::fromXmlText (const juce::String& text) const
{
    return static_cast<T> (XmlNumbers::toDouble (text));
}

template <typename T, typename Map>
juce::String FloatTypeParam<T, Map>::toXmlText (const T& v) const
{
    return XmlNumbers::fromDouble (static_cast<double> (v));
}

// These explicit instantiations match the extern declarations in the header; any other type and
// map pair would not link.
template class FloatTypeParam<float, LogWith0Map<float>>;
template class FloatTypeParam<double, LogWith0Map<double>>;
template class FloatTypeParam<double, IdentityMap<double>>;

} // namespace PluginParameters
