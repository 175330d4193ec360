#pragma once

#include <algorithm>
#include <cmath>

namespace PluginParameters
{

/**
    A value map of a real-valued parameter: between the value, its mapped form (the domain in
    which the normalised value is linear, and the UI value) and the normalised value.
    Operations taking T& may clamp the value in place.
*/
template <typename T>
class FloatTypeBaseMap
{
public:
    virtual ~FloatTypeBaseMap() = default;

    virtual T toMapped (T x) const = 0;
    virtual T fromMapped (T y) const = 0;
    virtual void updateMinMapped() = 0;
    virtual void updateMaxMapped() = 0;
    virtual float valueToNormalised (T& v) const = 0;
    virtual T normalisedToValue (float x) const = 0;
    virtual float mappedToNormalised (T y) const = 0;
    virtual T valueToMapped (const T& v) const = 0;
    virtual T normalisedToMapped (float x) const = 0;
    /** The value a UI value stands for, in T's precision: what normalisedToValue gives for
        mappedToNormalised (y), without the float in between. */
    virtual T mappedToValue (T y) const = 0;

    T minMapped {}, maxMapped {}, min {}, max {}, lowMapped {}, highMapped {};
};

/**
    Logarithmic map (mapped value = log10 of the value) whose bottom position means exactly 0:
    for gains and thresholds. Values at or below half the minimum count as 0.
    For T = float the arithmetic is single precision, except log10 and pow, done in double.
*/
template <typename T>
class LogWith0Map : public FloatTypeBaseMap<T>
{
public:
    using ValueType = T;

    T toMapped (T x) const override { return static_cast<T> (std::log10 (std::abs (static_cast<double> (x)))); }
    T fromMapped (T y) const override { return static_cast<T> (std::pow (10.0, static_cast<double> (y))); }

    void updateMinMapped() override
    {
        this->minMapped = toMapped (this->min);
        this->lowMapped = this->minMapped - zeroGap;
    }

    void updateMaxMapped() override
    {
        this->maxMapped = this->highMapped = toMapped (this->max);
    }

    float valueToNormalised (T& v) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (M == m)
            return v > 0 ? 1.0f : 0.0f;

        if (v <= this->min * static_cast<T> (0.5))
        {
            v = 0;
            return 0.0f;
        }

        const T y = toMapped (v);

        if (y < m)
        {
            v = this->min;
            return zeroNorm;
        }

        if (y > M)
        {
            v = this->max;
            return 1.0f;
        }

        return linear (y);
    }

    T normalisedToValue (float x) const override
    {
        if (x > 1.0f)
            return this->max;

        if ((x == 0.0f && zeroNorm == 0.0f) || x < 0.5f * zeroNorm)
            return 0;

        if (x < zeroNorm)
            return this->min;

        return fromMapped (fromLinear (x));
    }

    float mappedToNormalised (T y) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (M == m)
            return y > 0 ? 1.0f : 0.0f;

        if (y <= m - static_cast<T> (0.5) * zeroGap)
            return 0.0f;

        if (y < m)
            return zeroNorm;

        if (y > M)
            return 1.0f;

        return linear (y);
    }

    T valueToMapped (const T& v) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (M == m)
            return v > 0 ? M : m - zeroGap;

        if (v <= this->min * static_cast<T> (0.5))
            return this->lowMapped;

        const T y = toMapped (v);
        return y > M ? this->highMapped : std::max (m, y);
    }

    T normalisedToMapped (float x) const override
    {
        if (x > 1.0f)
            return this->highMapped;

        if (x < 0.0f || (x == 0.0f && zeroNorm == 0.0f) || x < 0.5f * zeroNorm)
            return this->lowMapped;

        if (x < zeroNorm)
            return this->minMapped;

        return fromLinear (x);
    }

    T mappedToValue (T y) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        // Outside the open range the normalised path decides: exactly 0, the minimum or the maximum.
        if (M == m || y <= m - static_cast<T> (0.5) * zeroGap || y < m || y > M)
            return normalisedToValue (mappedToNormalised (y));

        return fromMapped (y);
    }

    T zeroGap {};
    float zeroNorm = 0.0f;

private:
    float linear (T y) const
    {
        const T m = this->minMapped, M = this->maxMapped;
        const T z = static_cast<T> (zeroNorm);
        return static_cast<float> ((y - m) * (1 - z) / (M - m) + z);
    }

    T fromLinear (float x) const
    {
        const T m = this->minMapped, M = this->maxMapped;
        const T z = static_cast<T> (zeroNorm);
        return (M - m) * (std::max (static_cast<T> (x), z) - z) / (1 - z) + m;
    }
};

/** Linear map: the mapped value is the value itself. */
template <typename T>
class IdentityMap : public FloatTypeBaseMap<T>
{
public:
    using ValueType = T;

    T toMapped (T x) const override { return x; }
    T fromMapped (T y) const override { return y; }
    void updateMinMapped() override { this->minMapped = this->lowMapped = this->min; }
    void updateMaxMapped() override { this->maxMapped = this->highMapped = this->max; }

    float valueToNormalised (T& v) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (M == m)
            return 0.0f;

        if (v < m)
        {
            v = this->min;
            return 0.0f;
        }

        if (v > M)
        {
            v = this->max;
            return 1.0f;
        }

        return static_cast<float> ((v - m) / (M - m));
    }

    T normalisedToValue (float x) const override
    {
        return normalisedToMapped (x);
    }

    float mappedToNormalised (T y) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (M == m || y < m)
            return 0.0f;

        if (y > M)
            return 1.0f;

        return static_cast<float> ((y - m) / (M - m));
    }

    T valueToMapped (const T& v) const override
    {
        return std::clamp (v, this->minMapped, std::max (this->minMapped, this->maxMapped));
    }

    T normalisedToMapped (float x) const override
    {
        const T m = this->minMapped, M = this->maxMapped;

        if (x > 1.0f)
            return M;

        if (x < 0.0f)
            return m;

        return m + (M - m) * static_cast<T> (x);
    }

    T mappedToValue (T y) const override
    {
        return std::clamp (y, this->minMapped, std::max (this->minMapped, this->maxMapped));
    }
};

} // namespace PluginParameters
