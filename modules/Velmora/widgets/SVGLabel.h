#pragma once

#include "Velmora/widgets/SVGTextEditor.h"
#include "Velmora/skin/Styled.h"

namespace zan
{

/**
    The skin's text widget: one line of text drawn over the skin's own drawing of the label,
    inside a rectangle the skin marks, optionally edited in place. When the skin gives the label
    an edit field, a click opens an SVGTextEditor over the text and shows the field's drawing
    behind it while editing lasts; the label is then the modal component, so a click elsewhere
    only ends the edit. Every change of the text, by the program or by editing, is reported to
    the label's listeners. Message thread only.
*/
class SVGLabel : public juce::Component,
                 public Styled,
                 public juce::SettableTooltipClient,
                 private SVGTextEditor::Listener,
                 private juce::ComponentListener,
                 private juce::Value::Listener
{
public:
    /** Hears of the label's text changes and of its inline editor. [message] */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void labelTextChanged (SVGLabel* labelThatHasChanged) = 0;
        virtual void editorShown (SVGLabel*, SVGTextEditor&) {}
        virtual void editorHidden (SVGLabel*, SVGTextEditor&) {}
    };

    /** A label named `name` showing `text`. [message] */
    SVGLabel (const juce::String& name, const juce::String& text);
    ~SVGLabel() override;

    /** Takes the skin's drawings, in document coordinates: the label's look, the rectangle for
        its text (deleted here once measured) and the edit field's look. The label takes its bounds
        from them and keeps the drawings where the document puts them. Any may be null. [message] */
    void setDrawables (juce::Drawable* background, juce::Drawable* textBounds, juce::Drawable* editorDrawable);

    /** A label that looks like this one: its name, text and style text, copies of its drawings
        where they lie, its bounds and its text area. Editability, the editor's style text and
        listeners are not copied. Used for the items of a combo box's open list. [message] */
    std::unique_ptr<SVGLabel> createCopy() const;

    /** How editing starts; the label wants keyboard focus exactly when it can be edited. [message] */
    void setEditable (bool editOnSingleClick, bool editOnDoubleClick = false, bool lossOfFocusDiscardsChanges = false);
    bool isEditable() const noexcept { return editSingleClick || editDoubleClick; }

    /** Style text given to the inline editor each time it opens. [message] */
    void setEditorStyle (const juce::String& css) { editorStyle = css; }
    const juce::String& getEditorStyle() const noexcept { return editorStyle; }

    /** Selects the whole text when the editor opens. [message] */
    void setSelectAllOnEdit (bool shouldSelectAll) noexcept { selectAllOnEdit = shouldSelectAll; }

    /** Makes `newText` the label's text; listeners hear of a different text unless
        `notification` is dontSendNotification. An open editor stays open with what was typed in
        it, which Return then commits over the new text (Escape shows the new text); an editor in
        which nothing was typed yet shows the new text. [message] */
    void setText (const juce::String& newText, juce::NotificationType notification);

    /** The text, or the open editor's text when asked for and editing. [message] */
    juce::String getText (bool returnActiveEditorContents = false) const;

    /** Opens the inline editor over the text. [message] */
    void showEditor();

    /** Closes the inline editor, taking its text unless discarding. [message] */
    void hideEditor (bool discardCurrentEditorContents);

    /** The open editor, or null. */
    SVGTextEditor* getCurrentTextEditor() const noexcept { return editor.get(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void setKeyboardType (int type) noexcept { keyboardType = type; }

    /** The text's look, set by style text ("font-family", "font-size", "font-style", "color",
        "text-align"). */
    const juce::Font& getFont() const noexcept { return fontStyle.font; }
    const FontStyle& getFontStyle() const noexcept { return fontStyle; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    juce::Justification getJustificationType() const noexcept { return justification; }

    /** The last style text applied with notification; a copy of the label applies it again. */
    const juce::String& getStyleText() const noexcept { return styleText; }

    /** Keeps the style text for copies. [message] */
    void styleChanged (const juce::String& css) override { styleText = css; }

    /** Where the text is drawn, in label coordinates. */
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void enablementChanged() override;
    void paintOverChildren (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void resized() override;
    void inputAttemptWhenModal() override;
    void colourChanged() override;

protected:
    /** Hooks: after an edit changed the text, and after any change of the text. */
    virtual void textWasEdited() {}
    virtual void textWasChanged() {}

    /** Tells the listeners of the opened editor and of the editor about to close. */
    virtual void editorShown (SVGTextEditor*);
    virtual void editorAboutToBeHidden (SVGTextEditor*);

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override {}
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void textEditorTextChanged (SVGTextEditor&) override;
    void textEditorReturnKeyPressed (SVGTextEditor&) override;
    void textEditorEscapeKeyPressed (SVGTextEditor&) override;
    void textEditorFocusLost (SVGTextEditor&) override;
    void valueChanged (juce::Value&) override;

    bool updateFromTextEditorContents (SVGTextEditor&);
    void finishEditingAfterFocusMoved();
    void finishEditing();
    void leaveModalState();
    void callChangeListeners();

    juce::String styleText;
    bool selectAllOnEdit = false;
    juce::Value textValue;
    juce::String lastTextValue;
    FontStyle fontStyle;
    juce::Colour textColour { 0xff000000 };
    juce::Justification justification { juce::Justification::centredLeft };
    std::unique_ptr<SVGTextEditor> editor;
    juce::String editorStyle;
    std::unique_ptr<juce::Drawable> background;
    std::unique_ptr<juce::Drawable> editorDrawable;
    juce::Rectangle<int> textArea;
    ListenerArray<Listener> listeners;
    int keyboardType = 0;
    bool editSingleClick = false, editDoubleClick = false, lossOfFocusDiscardsChanges = false;
    bool stayModalForThisEvent = false;
    StyleMap style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGLabel)
};

class SVGComponent;

/** The "label" factory: an SVGLabel from its skin element, with the text rectangle ("text-bounds"),
    the edit field ("editor", which makes the label editable and carries the editor's style text)
    and the rest of the drawing as its look; sample text ("text") is dropped. The label is styled
    from the text after "label;" in its id. [message] */
std::unique_ptr<juce::Component> createLabel (SVGComponent& owner, juce::XmlElement& element,
                                              const juce::String& name, const juce::String& decodedId);

} // namespace zan
