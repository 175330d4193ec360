#pragma once

#include "Velmora/widgets/SVGComboBox.h"

namespace zan
{

/**
    An opened combo box list: copies of the skin's top piece, tiled centre piece and bottom piece
    around a viewport that scrolls the list of item copies. It covers the whole skin root, so a
    press anywhere outside the list closes it. Message thread only.
*/
class SVGComboBox::PopUpComponent : public juce::Component,
                                    public Styled
{
public:
    /** The list of item copies; a release on an entry selects it, any release closes the list. */
    class ButtonList : public juce::Component
    {
    public:
        explicit ButtonList (SVGComboBox& owner);
        ~ButtonList() override;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        /** Shows the first entry under the position as hovered, the others as normal. */
        void hover (juce::Point<int> position);

        std::vector<std::unique_ptr<SVGButton>> buttons;

    private:
        /** 1-based number of the first entry containing the position; 0 for none. */
        int entryAt (juce::Point<int> position) const;

        SVGComboBox& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonList)
    };

    /** Lays the list out for the box, the root's area (in document units) and the folded button's
        rectangle in the box's parent. */
    PopUpComponent (SVGComboBox& owner, juce::Rectangle<int> area, juce::Rectangle<int> folded);
    ~PopUpComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;

    ButtonList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    const std::vector<std::unique_ptr<juce::Drawable>>& getPieces() const noexcept { return pieces; }

private:
    juce::Drawable& addPiece (const juce::Drawable& piece, juce::Point<int> position);

    StyleMap style;
    std::vector<std::unique_ptr<juce::Drawable>> pieces; // top, centre tiles, bottom
    juce::Viewport viewport;
    SVGComboBox& owner;
    ButtonList list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpComponent)
};

} // namespace zan
