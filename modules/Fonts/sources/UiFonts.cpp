/*
 * Holds a shared TypefaceRegistry from the first font on, so its faces stay loaded while this
 * object lives.
 */
#include "UiFonts.h"

#include "TypefaceRegistry.h"

namespace tessaroon
{

UiFonts::UiFonts() = default;
UiFonts::~UiFonts() = default;

juce::Font UiFonts::make (float height)
{
    if (registry == nullptr)
        registry = std::make_unique<juce::SharedResourcePointer<TypefaceRegistry>>();

    return makeUiFont (height);
}

} // namespace tessaroon
