#pragma once

#include <UiFonts.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon
{

/**
    A flat black look for stock text buttons and pop-up menus: black faces with a thin frame,
    grey text that turns white under the mouse, no gradients. The processor gives it to the
    dialog's OK and Cancel buttons and to the MIDI-learn menu.

    Used on the message thread only. `fontHeight` is read at each call; fonts are made from the
    embedded UI face when they are asked for, never at construction. Toggles, labels and the
    combo box font stay those of the base look.
*/
class MinimalFeel : public juce::LookAndFeel_V3
{
public:
    MinimalFeel();
    ~MinimalFeel() override;

    /** Fills the button with its face colour and frames it with its text colour. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    /** The UI face at min(0.6 x the button height, `fontHeight`): what the button's width is fitted to. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    /** Items are 2 x `fontHeight` high whatever the menu asks for; separators scale with `fontHeight`. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** Height in pixels of the fonts this look hands out. [message] */
    float fontHeight = 13.0f;

private:
    UiFonts uiFonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MinimalFeel)
};

} // namespace tessaroon
