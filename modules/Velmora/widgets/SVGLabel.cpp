/*
 * Implements SVGLabel, a skin label that paints its own text over a background drawing and can
 * open an SVGTextEditor, together with createLabel, the skin factory that builds one from an XML
 * element. setDrawables takes drawings placed in document units, sizes the label to their union
 * and moves them into the label's own coordinates. The text lives in textValue, and lastTextValue
 * is used to skip repeats. A change from setText, from the Value or from a finished edit runs
 * textWasChanged and then notifies listeners. Editing is modal: showEditor enters the modal state,
 * and hideEditor, reached through Return, Escape, focus loss or a press elsewhere, leaves it,
 * sometimes one message later.
 */
#include "Velmora/widgets/SVGLabel.h"

#include "Velmora/widgets/LabelKeyboardFocusTraverser.h"
#include "Velmora/skin/SVGComponent.h"
#include "Velmora/skin/WidgetFactories.h"

namespace zan
{

namespace
{
    /** A drawable's bounds in document units, each value rounded to the nearest integer. */
    juce::Rectangle<int> roundedDrawableBounds (const juce::Drawable& drawable)
    {
        const auto b = drawable.getDrawableBounds();
        return { juce::roundToInt (b.getX()), juce::roundToInt (b.getY()),
                 juce::roundToInt (b.getWidth()), juce::roundToInt (b.getHeight()) };
    }

    std::unique_ptr<juce::Drawable> copyInPlace (const juce::Drawable& drawable)
    {
        auto copy = drawable.createCopy();
        copy->setBounds (drawable.getBounds());
        return copy;
    }

    // Resetting a unique_ptr with the pointer it already holds would delete that drawable; the
    // check turns passing the current one into a no-op.
    void replace (std::unique_ptr<juce::Drawable>& slot, juce::Drawable* drawable)
    {
        if (slot.get() != drawable)
            slot.reset (drawable);
    }
} // namespace

SVGLabel::SVGLabel (const juce::String& name, const juce::String& text)
    : juce::Component (name), Styled (name, style), textValue (text), lastTextValue (text)
{
    // The framework's default face at 15 pixels until a font style is set.
    fontStyle.font = juce::Font (15.0f);

    // These entries bind the "color" and text-align style keys to the members, so applying style
    // text writes textColour and justification.
    style[styleKeyText (StyleKey::color)] = colourStyle (textColour);
    style[styleKeyText (StyleKey::textAlign)] = justificationStyle (justification);
    addFontStyles (style, fontStyle);

    // Outside writes to textValue arrive through valueChanged, which routes them through setText.
    textValue.addListener (this);
}

SVGLabel::~SVGLabel()
{
    textValue.removeListener (this);

    if (editor != nullptr)
        exitModalState (0);

    editor.reset();
}

//==============================================================================
void SVGLabel::setDrawables (juce::Drawable* newBackground, juce::Drawable* textBounds, juce::Drawable* newEditorDrawable)
{
    // The text rectangle is used only for its bounds; it is owned here and deleted on return. The
    // other two drawings are taken into their slots.
    const std::unique_ptr<juce::Drawable> measuredOnly (textBounds);
    juce::Rectangle<int> area;

    replace (background, newBackground);

    if (background != nullptr)
    {
        addAndMakeVisible (*background);
        background->toBack();
        area = roundedDrawableBounds (*background);
    }

    replace (editorDrawable, newEditorDrawable);

    if (editorDrawable != nullptr)
    {
        addChildComponent (*editorDrawable);
        area = area.getUnion (roundedDrawableBounds (*editorDrawable));
    }

    if (textBounds != nullptr)
    {
        textArea = roundedDrawableBounds (*textBounds);
        area = area.getUnion (textArea);
    }
    else
    {
        // Without text bounds, the text fills the background or, failing that, the label's present
        // bounds.
        textArea = background != nullptr ? roundedDrawableBounds (*background) : getBounds();
    }

    // With no drawings, the present bounds are used; a label of zero width is left unchanged.
    if (area.isEmpty())
    {
        area = getBounds();

        if (area.getWidth() <= 0)
            return;
    }

    // A two-unit margin leaves room for the editor, which resized places one unit outside
    // textArea. Example: union (10,20,100,30) gives bounds (8,18,104,34) and offset (-8,-18), so a
    // text rectangle at (15,22,80,20) becomes (7,4,80,20).
    setBounds (area.expanded (2));
    const auto offset = -getPosition();

    // Moved by the label's position, each drawing stays where the document puts it.
    for (auto* drawable : { background.get(), editorDrawable.get() })
        if (drawable != nullptr)
            drawable->setTopLeftPosition (drawable->getPosition() + offset);

    textArea += offset;
}

// The copy receives the text, the re-applied style text, the bounds, the text area and in-place
// copies of both drawings.
std::unique_ptr<SVGLabel> SVGLabel::createCopy() const
{
    auto copy = std::make_unique<SVGLabel> (getName(), getText());
    copy->applyStyle (styleText, true);
    copy->setBounds (getBounds());
    copy->textArea = textArea;

    if (background != nullptr)
    {
        copy->background = copyInPlace (*background);
        copy->addAndMakeVisible (*copy->background);
        copy->background->toBack();
    }

    if (editorDrawable != nullptr)
    {
        copy->editorDrawable = copyInPlace (*editorDrawable);
        copy->addChildComponent (*copy->editorDrawable);
    }

    return copy;
}

void SVGLabel::setEditable (bool editOnSingleClick, bool editOnDoubleClick, bool lossOfFocusDiscards)
{
    editSingleClick = editOnSingleClick;
    editDoubleClick = editOnDoubleClick;
    lossOfFocusDiscardsChanges = lossOfFocusDiscards;

    // An editable label takes keyboard focus and is a focus container, so Tab moves through
    // createKeyboardFocusTraverser's LabelKeyboardFocusTraverser.
    const auto editable = editOnSingleClick || editOnDoubleClick;
    setWantsKeyboardFocus (editable);
    setFocusContainerType (editable ? FocusContainerType::keyboardFocusContainer : FocusContainerType::none);
}

void SVGLabel::setText (const juce::String& newText, juce::NotificationType notification)
{
    // Value listeners are called asynchronously. Because lastTextValue is updated before
    // textValue, the later valueChanged finds the two equal and does nothing, so there is no
    // second notification.
    if (newText == lastTextValue)
        return;

    // What the user is typing is never thrown away by the program's own update.
    if (editor != nullptr && editor->getText() == lastTextValue)
        editor->setText (newText, false);

    lastTextValue = newText;
    textValue = newText;
    repaint();

    // textWasChanged may delete the label, so listeners are called only if it is still alive.
    const SafePointer<SVGLabel> alive (this);
    textWasChanged();

    // Any notification type other than dontSendNotification, including the async one, calls the
    // listeners right away.
    if (alive != nullptr && notification != juce::dontSendNotification)
        callChangeListeners();
}

juce::String SVGLabel::getText (bool returnActiveEditorContents) const
{
    return (returnActiveEditorContents && editor != nullptr) ? editor->getText() : textValue.toString();
}

void SVGLabel::valueChanged (juce::Value&)
{
    if (lastTextValue != textValue.toString())
        setText (textValue.toString(), juce::sendNotification);
}

void SVGLabel::callChangeListeners()
{
    listeners.call (*this, [this] (Listener& l) { l.labelTextChanged (this); });
}

//==============================================================================
void SVGLabel::showEditor()
{
    // The edit-field drawing is shown even when the editor is already open.
    if (editorDrawable != nullptr)
        editorDrawable->setVisible (true);

    if (editor != nullptr)
        return;

    // The editor is styled from editorStyle and filled with the stored text without notifying.
    editor = std::make_unique<SVGTextEditor> (getName(), 0);
    addAndMakeVisible (*editor);
    editor->applyStyle (editorStyle, true);
    editor->setText (getText(), false);
    editor->setIndents (0, 0);
    editor->setKeyboardType (keyboardType);
    editor->addListener (this);
    editor->grabKeyboardFocus();

    // A focus change can close the editor again.
    if (editor == nullptr)
        return;

    if (selectAllOnEdit)
        editor->setHighlightedRegion ({ 0, textValue.toString().length() });

    resized();
    repaint();

    const SafePointer<SVGLabel> alive (this);
    editorShown (editor.get());

    // A listener may have closed the editor or deleted the label.
    if (alive == nullptr || editor == nullptr)
        return;

    // While modal, presses on other components go to inputAttemptWhenModal. Focus is grabbed again
    // after entering the modal state.
    enterModalState (false, nullptr, false);
    editor->grabKeyboardFocus();
}

void SVGLabel::hideEditor (bool discardCurrentEditorContents)
{
    if (editorDrawable != nullptr)
        editorDrawable->setVisible (false);

    if (editor == nullptr)
        return;

    // Releasing the editor first makes editor null during the callbacks, so re-entrant calls to
    // hideEditor or finishEditing return early. The closing editor is read for its text before it
    // is destroyed.
    std::unique_ptr<SVGTextEditor> closing (editor.release());
    const SafePointer<SVGLabel> alive (this);

    editorAboutToBeHidden (closing.get());

    if (alive == nullptr)
        return;

    const auto changed = ! discardCurrentEditorContents && updateFromTextEditorContents (*closing);
    closing.reset();
    repaint();

    if (changed)
        textWasEdited();

    // The modal state is left before listeners hear the change, and both steps are skipped if the
    // label was deleted.
    if (alive != nullptr)
        leaveModalState();

    if (changed && alive != nullptr)
        callChangeListeners();
}

// Returns true only when the text differs. It runs textWasChanged but not the listeners, which
// callers notify.
bool SVGLabel::updateFromTextEditorContents (SVGTextEditor& ed)
{
    const auto newText = ed.getText();

    if (textValue.toString() == newText)
        return false;

    lastTextValue = newText;
    textValue = newText;
    repaint();
    textWasChanged();
    return true;
}

void SVGLabel::editorShown (SVGTextEditor* ed)
{
    listeners.call (*this, [this, ed] (Listener& l) { l.editorShown (this, *ed); });
}

void SVGLabel::editorAboutToBeHidden (SVGTextEditor* ed)
{
    // Ends any open input-method composition before listeners hear that the editor is closing.
    if (auto* peer = getPeer())
        peer->closeInputMethodContext();

    listeners.call (*this, [this, ed] (Listener& l) { l.editorHidden (this, *ed); });
}

//==============================================================================
void SVGLabel::textEditorReturnKeyPressed (SVGTextEditor&)
{
    if (editor == nullptr)
        return;

    // The text is committed first and the editor then closed with discard, so hideEditor reports
    // no change and textWasEdited and the listeners run only once, here.
    const auto changed = updateFromTextEditorContents (*editor);
    const SafePointer<SVGLabel> alive (this);
    hideEditor (true);

    if (changed && alive != nullptr)
    {
        textWasEdited();

        if (alive != nullptr)
            callChangeListeners();
    }
}

void SVGLabel::textEditorEscapeKeyPressed (SVGTextEditor&)
{
    if (editor == nullptr)
        return;

    // The editor's text is reset to the stored text before closing, so nothing typed is kept.
    editor->setText (textValue.toString(), false);
    hideEditor (true);
}

void SVGLabel::textEditorTextChanged (SVGTextEditor&)
{
    finishEditingAfterFocusMoved();
}

void SVGLabel::textEditorFocusLost (SVGTextEditor&)
{
    finishEditingAfterFocusMoved();
}

void SVGLabel::finishEditingAfterFocusMoved()
{
    // The edit ends only once focus has left the label and its children, and not while another
    // modal component blocks the label.
    if (editor != nullptr && ! hasKeyboardFocus (true) && ! isCurrentlyBlockedByAnotherModalComponent())
        finishEditing();
}

void SVGLabel::finishEditing()
{
    if (editor == nullptr)
        return;

    // lossOfFocusDiscardsChanges decides whether losing focus behaves like Escape (discard) or
    // Return (commit).
    if (lossOfFocusDiscardsChanges)
        textEditorEscapeKeyPressed (*editor);
    else
        textEditorReturnKeyPressed (*editor);
}

void SVGLabel::inputAttemptWhenModal()
{
    // A press elsewhere only ends the edit: the label stays modal until the press has been
    // dealt with, so the component under the mouse does not take it.
    const juce::ScopedValueSetter<bool> pressing (stayModalForThisEvent,
                                                   juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
    finishEditing();
}

void SVGLabel::leaveModalState()
{
    if (! stayModalForThisEvent)
    {
        exitModalState (0);
        return;
    }

    // Exiting is deferred by one message; the callback skips the exit if the label is gone or an
    // editor has been opened again.
    juce::MessageManager::callAsync ([label = SafePointer<SVGLabel> (this)]
                                     {
                                         if (label != nullptr && label->editor == nullptr)
                                             label->exitModalState (0);
                                     });
}

//==============================================================================
void SVGLabel::mouseUp (const juce::MouseEvent& e)
{
    // A drag or a popup-menu click does not open the editor.
    if (editSingleClick && isEnabled() && ! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isPopupMenu())
        showEditor();
}

void SVGLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (editDoubleClick && isEnabled() && ! e.mods.isPopupMenu())
        showEditor();
}

void SVGLabel::focusGained (FocusChangeType cause)
{
    // Only Tab focus opens the editor, and only on labels that edit on a single click.
    if (editSingleClick && isEnabled() && cause == focusChangedByTabKey)
        showEditor();
}

std::unique_ptr<juce::ComponentTraverser> SVGLabel::createKeyboardFocusTraverser()
{
    return std::make_unique<LabelKeyboardFocusTraverser>();
}

void SVGLabel::resized()
{
    // The editor sits one unit outside textArea on each side; jmax keeps the size non-negative, so
    // a text width of -3 gives 0 rather than -1.
    if (editor != nullptr)
        editor->setBounds (textArea.getX() - 1, textArea.getY() - 1,
                           juce::jmax (0, textArea.getWidth() + 2), juce::jmax (0, textArea.getHeight() + 2));
}

void SVGLabel::paintOverChildren (juce::Graphics& g)
{
    // While editing, the editor shows the text, so the label does not paint it.
    if (editor != nullptr)
        return;

    // Text under a pixel high in the window cannot be read, and JUCE's glyph rasteriser may step
    // past a glyph's edge on it (a skin stretched into a window a few dozen pixels high).
    const juce::Rectangle<float> textHeight (0.0f, 0.0f, 1.0f, fontStyle.font.getHeight());

    // A one-unit-wide strip as tall as the font is mapped to the top-level component. A 15-unit
    // font in a skin drawn at 0.05 scale maps to 0.75 pixels, so the text is skipped.
    if (getTopLevelComponent()->getLocalArea (this, textHeight).getHeight() < 1.0f)
        return;

    g.setFont (fontStyle.font);
    g.setColour (textColour);
    g.drawFittedText (textValue.toString(), textArea, justification, 1, 0.0f);
}

void SVGLabel::enablementChanged()
{
    repaint();
}

void SVGLabel::colourChanged()
{
    repaint();
}

//==============================================================================
void SVGLabel::componentParentHierarchyChanged (juce::Component& component)
{
    // The label joins the parent of the watched component as its sibling; when that component has
    // no parent, nothing changes.
    if (auto* parent = component.getParentComponent())
        parent->addChildComponent (this);
}

void SVGLabel::componentVisibilityChanged (juce::Component& component)
{
    // The label's visibility follows the watched component's.
    setVisible (component.isVisible());
}

//==============================================================================
namespace
{
    bool idStartsWith (const juce::XmlElement& element, const char* prefix)
    {
        // Case-insensitive prefix test on the id; an element without an id never matches.
        return element.getStringAttribute ("id").toLowerCase().startsWith (prefix);
    }

    /** The edit field's drawing, without the sample text a drawing program leaves in it. */
    void removeSampleText (juce::XmlElement& editorElement)
    {
        for (auto* child = editorElement.getFirstChildElement(); child != nullptr;)
        {
            // The next sibling is read first, because removeChildElement with true deletes the
            // child.
            auto* next = child->getNextElement();

            if (idStartsWith (*child, "text"))
                editorElement.removeChildElement (child, true);

            child = next;
        }
    }
} // namespace

std::unique_ptr<juce::Component> createLabel (SVGComponent& owner, juce::XmlElement& element,
                                              const juce::String& name, const juce::String& decodedId)
{
    // Without a template, no label is made.
    if (! owner.hasTemplate())
        return nullptr;

    auto label = std::make_unique<SVGLabel> (name, juce::String());
    std::unique_ptr<juce::Drawable> textBounds, editorDrawable;
    bool textBoundsFound = false, editorFound = false;

    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        // Only the first text rectangle and the first edit field are taken; later ones stay part
        // of the label's drawing.
        if (idStartsWith (*child, "text-bounds"))
        {
            if (! std::exchange (textBoundsFound, true))
            {
                textBounds = owner.createDrawable (*child, name);
                element.removeChildElement (child, true);
            }
        }
        else if (idStartsWith (*child, "text"))
        {
            element.removeChildElement (child, true);
        }
        else if (idStartsWith (*child, "editor") && ! std::exchange (editorFound, true))
        {
            // The label edits on a single click, and losing focus commits the typed text.
            label->setEditable (true, false, false);
            label->setEditorStyle (styleTextAfter (decodeId (child->getStringAttribute ("id")), "editor;"));
            removeSampleText (*child);
            editorDrawable = owner.createDrawable (*child, name);
            element.removeChildElement (child, true);
        }

        child = next;
    }

    // What remains of the element after these removals becomes the background drawing.
    auto background = owner.createDrawable (element, name);
    label->setDrawables (background.release(), textBounds.release(), editorDrawable.release());
    // The skin style is applied after the drawables are in place.
    applySkinStyle (*label, name, styleTextAfter (decodedId, "label;"));
    return label;
}

} // namespace zan
