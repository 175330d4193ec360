#pragma once

#include <UiFonts.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessaroon
{

/**
    The plug-in's look for the stock JUCE widgets it shows outside the skin (settings page,
    MIDI-learn panel, the dialog's message): light grey labels, white toggle text, toggles as a
    flat framed box, pop-up menus without a tick column, and one font height for all its text.

    Used on the message thread only. `fontHeight` is read at each call, so writing it (the editor
    does on every layout) takes effect at the next paint or layout. Fonts are made from the
    embedded UI face when they are asked for, never at construction.

    Subclasses (the standalone program's audio-settings look) override single drawings.
*/
class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

    /** A flat frame (yellowish and faintly filled when on, dark grey when off) with the text
        centred inside; no tick box. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The label's own font at 1.1 x `fontHeight`; a plain font of JUCE's default sans face
        becomes the UI face. */
    juce::Font getLabelFont (juce::Label&) override;

    /** Height in pixels of every font this look hands out or draws with. [message] */
    float fontHeight = 13.0f;

protected:
    /** Holds the UI face while the look lives; derived looks draw with it too. */
    UiFonts uiFonts;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};

} // namespace tessaroon
