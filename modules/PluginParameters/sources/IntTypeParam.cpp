/*
 * Implements the integer parameter for int, signed char and long long, normalised as (v - min) /
 * (max - min) in float. difference takes the span in unsigned arithmetic so the subtraction cannot
 * overflow, and normalised divides two such spans. Reads clamp the variable into range in place.
 * Normalised sets, var sets and staged values are clamped too, and an empty range (min == max)
 * maps to 0.
 */
#include "IntTypeParam.h"

#include "XmlNumbers.h"

#include <cmath>
#include <type_traits>

namespace PluginParameters
{

template <typename T>
IntTypeParam<T>::IntTypeParam (const juce::String& paramName, bool isAutomatable, int saveType, T* variable,
                               T minimum, T maximum)
    : TypeParam<T> (paramName, isAutomatable, saveType, variable), min (minimum), max (maximum)
{
}

template <typename T>
float IntTypeParam<T>::difference (T a, T b) noexcept
{
    using Unsigned = std::make_unsigned_t<std::conditional_t<(sizeof (T) < sizeof (int)), int, T>>;
    // Unsigned wraparound gives a - b modulo 2^n, and signed char is widened to int first. For
    // example, with T = int, a = 2147483647 and b = -2147483648 give d = 4294967295, with no
    // signed overflow.
    const auto d = static_cast<Unsigned> (static_cast<Unsigned> (a) - static_cast<Unsigned> (b));
    // When a < b, d holds the wrapped value and 0 - d recovers b - a, which is then negated. For
    // example, a = 3 and b = 5 give d = 2^32 - 2, 0 - d = 2, and the result is -2.
    return a >= b ? static_cast<float> (d) : -static_cast<float> (static_cast<Unsigned> (0 - d));
}

template <typename T>
float IntTypeParam<T>::normalised (T v) const noexcept
{
    return difference (v, min) / difference (max, min);
}

template <typename T>
float IntTypeParam<T>::getNormalisedValue()
{
    // An empty range would divide by zero in normalised.
    if (min == max)
        return 0.0f;

    // Reading the value corrects an out-of-range variable in place.
    if (*this->value < min)
    {
        *this->value = min;
        return 0.0f;
    }

    if (*this->value > max)
    {
        *this->value = max;
        return 1.0f;
    }

    return normalised (*this->value);
}

template <typename T>
bool IntTypeParam<T>::setNormalisedValue (float x)
{
    T newValue;

    if (x > 1.0f)
    {
        newValue = max;
    }
    else if (x < 0.0f)
    {
        newValue = min;
    }
    else
    {
        // Single precision as the host's value is, rounded half to even; clamped before the
        // conversion so that ranges reaching the type's limits cannot overflow.
        const float scaled = std::nearbyint (x * difference (max, min) + static_cast<float> (min));

        // The bounds are compared in float, so the cast to T runs only on a value strictly between
        // min and max.
        if (scaled <= static_cast<float> (min))
            newValue = min;
        else if (scaled >= static_cast<float> (max))
            newValue = max;
        else
            newValue = static_cast<T> (scaled);
    }

    const bool changed = newValue != *this->value;
    *this->value = newValue;
    return changed;
}

template <typename T>
void IntTypeParam<T>::setMin (double newMin, bool notify)
{
    const auto m = static_cast<T> (newMin);

    // A minimum above the default is ignored, so the default always stays in range.
    if (m > this->defaultValue)
        return;

    min = m;

    if (*this->value < m)
    {
        *this->value = m;

        if (notify)
            this->notifyValueChangedSilently (false, ChangeSource::program);
    }

    // loadedValue is raised into the new range as well.
    if (this->loadedValue < m)
        this->loadedValue = m;
}

template <typename T>
void IntTypeParam<T>::setMax (double newMax, bool notify)
{
    const auto m = static_cast<T> (newMax);

    // A maximum below the default is ignored.
    if (m < this->defaultValue)
        return;

    max = m;

    if (*this->value > m)
    {
        *this->value = m;

        if (notify)
            this->notifyValueChangedSilently (false, ChangeSource::program);
    }

    if (this->loadedValue > m)
        this->loadedValue = m;
}

template <typename T>
juce::var IntTypeParam<T>::getValueAsVar()
{
    // The bounds are ordered so that even an inverted range is a valid clamp. An out-of-range
    // variable is reported clamped but left unchanged.
    const auto v = std::clamp (*this->value, std::min (min, max), std::max (min, max));

    // long long goes into the var's 64-bit form, and the other types into int.
    if constexpr (std::is_same_v<T, long long>)
        return juce::var (static_cast<juce::int64> (v));
    else
        return juce::var (static_cast<int> (v));
}

template <typename T>
T IntTypeParam<T>::fromVar (const juce::var& v) const
{
    if constexpr (std::is_same_v<T, long long>)
        return static_cast<T> (static_cast<juce::int64> (v));
    else
        return static_cast<T> (static_cast<int> (v)); // signed char: narrowed to 8 bits
}

template <typename T>
void IntTypeParam<T>::setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source)
{
    const T w = fromVar (v);
    float x;

    // The min == max test comes first, so the division in normalised never sees a zero span.
    // Out-of-range values go to the ends.
    if (min == max || w < min)
        x = 0.0f;
    else if (w > max)
        x = 1.0f;
    else
        x = normalised (w);

    this->setNormalisedValueFromUi (x, undoManager, joinTransaction, source);
}

template <typename T>
T IntTypeParam<T>::fromXmlText (const juce::String& text) const
{
    if constexpr (std::is_same_v<T, long long>)
        return static_cast<T> (XmlNumbers::toInt64 (text));
    else
        return static_cast<T> (XmlNumbers::toInt32 (text)); // signed char: narrowed to 8 bits
}

template <typename T>
juce::String IntTypeParam<T>::toXmlText (const T& v) const
{
    // Every width is written through the 64-bit formatter.
    return XmlNumbers::fromInt64 (static_cast<std::int64_t> (v));
}

template <typename T>
float IntTypeParam<T>::bringStagedIntoRange (T& staged)
{
    // The staged value is clamped in place, so the normalised value returned always describes the
    // clamped value.
    if (min == max)
    {
        staged = min;
        return 0.0f;
    }

    if (staged <= min)
    {
        staged = min;
        return 0.0f;
    }

    if (staged >= max)
    {
        staged = max;
        return 1.0f;
    }

    return normalised (staged);
}

// These explicit instantiations match the header's extern declarations.
template class IntTypeParam<int>;
template class IntTypeParam<signed char>;
template class IntTypeParam<long long>;

} // namespace PluginParameters
