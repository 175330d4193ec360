#pragma once

#include "Velmora/widgets/ComboLayout.h"
#include "Velmora/widgets/ListenerArray.h"
#include "Velmora/widgets/SVGButton.h"
#include "Velmora/skin/Styled.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zan
{

/**
    The skin's drop-down list. Folded, it shows the skin's folded button, whose label carries the
    selected item's text. Opened, it shows the skin's "open" drawing in the skin root: a top piece,
    the centre piece tiled behind a scrolling list of copies of the skin's item toggle, and a bottom
    piece, placed so that the selected item lies where the folded button is. Selection changes
    reach SVGComboBox::Listener asynchronously. Message thread only.

    Items carry the ids 1, 2, 3 ... in the order added: a click on the k-th list entry selects the
    k-th item.
*/
class SVGComboBox : public juce::Component,
                    public juce::SettableTooltipClient,
                    public SVGButton::Listener,
                    private juce::Value::Listener,
                    private juce::AsyncUpdater
{
public:
    /** Hears selection changes made with notification, after the message loop's next turn. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (SVGComboBox* comboBox) = 0;
    };

    class PopUpComponent;

    explicit SVGComboBox (const juce::String& name);
    ~SVGComboBox() override;

    /** Takes the skin parts (in document coordinates; any may be null) and lays the box out. */
    void setDrawables (std::unique_ptr<juce::Drawable> background, std::unique_ptr<juce::Drawable> top,
                       std::unique_ptr<juce::Drawable> center, std::unique_ptr<juce::Drawable> bottom,
                       std::unique_ptr<SVGButton> foldedButton, std::unique_ptr<SVGButton> itemToggle);

    /** Appends an item; an empty text or id 0 is ignored. */
    void addItem (const juce::String& text, int id);

    /** Removes every item; the shown text stays. */
    void clear (juce::NotificationType notification);

    int getNumItems() const noexcept { return (int) items.size(); }

    /** The folded button's text ("" without one). */
    juce::String getText() const;

    /** Shows the text of the item with that id; an unknown id (or 0) keeps the shown text. */
    void setSelectedId (int id, juce::NotificationType notification);

    /** The selected item's id; 0 when none is, or when a typed text replaced its text. */
    int getSelectedId() const;

    /** Selects the item with exactly that text, or shows the text with nothing selected. */
    void setText (const juce::String& text, juce::NotificationType notification);

    /** Shown on the folded button's label while its text is empty. */
    void setTextWhenNothingSelected (const juce::String& text);

    void addListener (Listener* listener);

    /** Opens the list in the skin root, over the folded button wherever the box sits (at the
        root or inside a layer) and at the root's scale. A box without a folded button, items, top
        or bottom piece, or outside a skin root, stays folded. */
    virtual void showPopup();

    /** Closes an open list without selecting. */
    void hidePopup();

    bool isPopupOpen() const noexcept { return popupOpen; }
    PopUpComponent* getPopup() const noexcept { return popupOpen ? popup.get() : nullptr; }
    SVGButton* getFoldedButton() const noexcept { return foldedButton.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool hitTest (int x, int y) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void enablementChanged() override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    void buttonClicked (SVGButton*) override {}
    void labelTextChanged (SVGLabel* label) override;

private:
    friend class PopUpComponent;

    struct ComboItem
    {
        juce::String text;
        int id;
    };

    void valueChanged (juce::Value& value) override;
    void handleAsyncUpdate() override;

    void notify (juce::NotificationType notification);
    void setFoldedText (const juce::String& text);
    const ComboItem* lastItemWithId (int id) const;
    bool stepSelection (int delta);
    SVGLabel* editableFoldedLabel() const;

    /** Maps the box's unscaled place in its parent (document units) into the host's coordinates. */
    juce::AffineTransform transformToHost (juce::Component& host) const;
    bool isOnFoldedLabelText (const juce::MouseEvent& e) const;

    std::unique_ptr<SVGButton> foldedButton;
    std::unique_ptr<juce::Drawable> background, top, center, bottom;
    std::unique_ptr<SVGButton> itemToggle;
    ComboLayout::Offsets offsets;
    juce::Component::SafePointer<juce::Component> popupHost;
    std::unique_ptr<PopUpComponent> popup;
    std::vector<ComboItem> items;
    juce::Value selectedIdValue { juce::var (0) };
    int lastSelectedId = 0;
    bool pressed = false;
    bool popupOpen = false;
    ListenerArray<Listener> listeners;
    juce::String textWhenNothingSelected;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGComboBox)
};

} // namespace zan
