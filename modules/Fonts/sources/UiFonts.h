#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessaroon
{

class TypefaceRegistry;

/**
    Makes a look-and-feel's fonts from the embedded UI face. The shared face registry is made
    when the first font is asked for (at paint or layout time, never at construction, so a
    headless processor loads no font) and is kept from then on while this object lives, so the
    faces are read once rather than at every paint. Message thread only.
*/
class UiFonts
{
public:
    UiFonts();
    ~UiFonts();

    /** The UI face at that height. [message] */
    juce::Font make (float height);

private:
    std::unique_ptr<juce::SharedResourcePointer<TypefaceRegistry>> registry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiFonts)
};

} // namespace tessaroon
