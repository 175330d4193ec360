// The skin's text widget: placement from its drawings, text changes, editing in place.

#include "Velmora/widgets/SVGLabel.h"
#include "SkinFixture.h"
#include "TestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

using test::UserInput;
using juce::KeyPress;
using juce::ModifierKeys;

/** A drawable made from one SVG element in a 400 by 300 document. */
juce::Drawable* drawing (const juce::String& element)
{
    // Wraps one element in a 400 by 300 SVG document and releases the drawable from its
    // unique_ptr, so whoever receives the raw pointer has to delete it.
    const auto xml = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
                                     + element + "</svg>");
    return juce::Drawable::createFromSVG (*xml).release();
}

// Builds a rect at r in document units. The fill is green unless given, which lets the drawing
// tests tell background, text and edit field apart by colour.
juce::Drawable* box (juce::Rectangle<int> r, const char* fill = "#00ff00")
{
    return drawing ("<rect x=\"" + juce::String (r.getX()) + "\" y=\"" + juce::String (r.getY()) + "\" width=\""
                    + juce::String (r.getWidth()) + "\" height=\"" + juce::String (r.getHeight()) + "\" fill=\"" + fill + "\"/>");
}

/** Records every call a label makes to its listeners. */
struct RecordingListener : SVGLabel::Listener
{
    // Each log entry names the callback and the text seen at that moment, so one joined string
    // checks both the order of the calls and their content.
    void labelTextChanged (SVGLabel* label) override { log.add ("changed:" + label->getText()); }
    void editorShown (SVGLabel*, SVGTextEditor& editor) override { log.add ("shown:" + editor.getText()); }

    // A label that still reports an editor adds " (still open)". No expected log contains that, so
    // every test also checks that the editor is detached before this call.
    void editorHidden (SVGLabel* label, SVGTextEditor& editor) override
    {
        // Still alive and already taken out of the label.
        log.add ("hidden:" + editor.getText() + (label->getCurrentTextEditor() == nullptr ? "" : " (still open)"));
    }

    juce::StringArray log;
};

//==============================================================================
TEST (LabelPlacement, takesItsBoundsAndTextAreaFromItsDrawings)
{
    // withBackground, withTextBounds and withEditor choose which of the three drawings
    // setDrawables gets; bounds and textArea are the expected results.
    struct Case
    {
        const char* name;
        bool withBackground, withTextBounds, withEditor;
        juce::Rectangle<int> bounds, textArea;
    };

    // Background (50,50,100,20), text bounds (55,52,90,16), edit field (52,51,96,18).
    const Case cases[] = {
        { "all three", true, true, true, { 48, 48, 104, 24 }, { 7, 4, 90, 16 } },
        { "no text bounds", true, false, true, { 48, 48, 104, 24 }, { 2, 2, 100, 20 } },
        { "text bounds only", false, true, false, { 53, 50, 94, 20 }, { 2, 2, 90, 16 } },
        { "none: around its own bounds", false, false, false, { 8, 18, 34, 44 }, { 2, 2, 30, 40 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SVGLabel label ("name", {});
        // Setting the bounds before the drawings gives the "none" case an area to grow from.
        label.setBounds (10, 20, 30, 40);
        label.setDrawables (c.withBackground ? box ({ 50, 50, 100, 20 }) : nullptr,
                            c.withTextBounds ? box ({ 55, 52, 90, 16 }) : nullptr,
                            c.withEditor ? box ({ 52, 51, 96, 18 }) : nullptr);
        // Every case grows the covered area by 2 on each side and gives the text area relative to
        // it. With all three, the background and edit field join to (50,50,100,20), which grows to
        // (48,48,104,24), and text bounds (55,52) minus (48,48) give (7,4). With no text bounds,
        // the background becomes the text area, (2,2,100,20). With text bounds only, (55,52,90,16)
        // grows to (53,50,94,20). With none, the label's own bounds (10,20,30,40) grow to
        // (8,18,34,44).
        EXPECT_EQ (label.getBounds(), c.bounds);
        EXPECT_EQ (label.getTextArea(), c.textArea);
    }
}

TEST (LabelPlacement, keepsItsDrawingsWhereTheDocumentPutsThem)
{
    SVGLabel label ("name", {});
    label.setDrawables (box ({ 50, 50, 100, 20 }), box ({ 55, 52, 90, 16 }), box ({ 52, 51, 96, 18 }));

    // Child 0 is the background and child 1 the edit field. Relative to the label at (48,48),
    // (50,50) lands on (2,2) and (52,51) on (4,3).
    ASSERT_EQ (label.getNumChildComponents(), 2) << "the text bounds are measured, then deleted";
    auto* background = label.getChildComponent (0);
    auto* field = label.getChildComponent (1);
    EXPECT_EQ (background->getBounds(), juce::Rectangle<int> (2, 2, 100, 20));
    EXPECT_TRUE (background->isVisible());
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (4, 3, 96, 18));
    EXPECT_FALSE (field->isVisible()) << "the edit field shows only while editing";
}

TEST (LabelPlacement, aLabelWithoutAreaKeepsItsPlace)
{
    SVGLabel label ("name", {});
    // With no drawings at all the bounds stay empty, instead of an empty rectangle being grown by
    // the margin of 2.
    label.setDrawables (nullptr, nullptr, nullptr);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int>());
}

TEST (LabelDefaults, blackCentredLeftInTheDefaultFace)
{
    SVGLabel label ("n", "t");
    EXPECT_EQ (label.getTextColour().getARGB(), 0xff000000u);
    // 33 is left plus vertically centred in JUCE's Justification flags.
    EXPECT_EQ (label.getJustificationType().getFlags(), 33);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 15.0f);
    EXPECT_EQ (label.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (label.getText(), "t");
    EXPECT_EQ (label.getName(), "n");
    EXPECT_FALSE (label.getWantsKeyboardFocus());
}

//==============================================================================
TEST (LabelText, setTextNotifiesOnlyChangesAndOnlyWhenAsked)
{
    // calls is how many listener calls must arrive, both straight after setText and after pumping.
    struct Case { const char* text; juce::NotificationType notification; int calls; };
    const Case cases[] = {
        { "same", juce::sendNotification, 0 },
        { "other", juce::dontSendNotification, 0 },
        { "other", juce::sendNotification, 1 },
        { "other", juce::sendNotificationSync, 1 },
        { "other", juce::sendNotificationAsync, 1 },
    };

    for (auto& c : cases)
    {
        SVGLabel label ("n", "same");
        RecordingListener listener;
        label.addListener (&listener);
        // "same" equals the current text, so even sendNotification makes no call. The three
        // sending kinds each make exactly one call, already logged when setText returns, the async
        // kind included.
        label.setText (c.text, c.notification);
        EXPECT_EQ (listener.log.size(), c.calls) << c.text << " " << (int) c.notification;
        EXPECT_EQ (label.getText(), c.text);

        // Pumping afterwards shows that no second call is still queued.
        tessaroon::test::pumpMessages (20);
        EXPECT_EQ (listener.log.size(), c.calls) << "nothing arrives later either";
    }
}

TEST (LabelText, aListenerDeletingTheLabelEndsTheCalls)
{
    auto label = std::make_unique<SVGLabel> ("n", "a");

    struct Deleter : SVGLabel::Listener
    {
        // Holding a reference to the test's unique_ptr lets reset destroy the label from inside
        // its own setText.
        explicit Deleter (std::unique_ptr<SVGLabel>& l) : owned (l) {}
        void labelTextChanged (SVGLabel*) override { owned.reset(); }
        std::unique_ptr<SVGLabel>& owned;
    } deleter (label);

    RecordingListener first, removesItself;
    label->addListener (&first);
    label->addListener (&deleter);
    // first was added before the deleter but logs nothing, so the deleter is called first and the
    // label's deletion stops the remaining listener calls.
    label->setText ("b", juce::sendNotification);

    EXPECT_EQ (label, nullptr);
    EXPECT_TRUE (first.log.isEmpty());
}

//==============================================================================
/** Editable labels in a window on the desktop, with a button beside them. */
class LabelEditingTest : public ::testing::Test
{
protected:
    // Both labels are made editable and share one listener. first gets a white edit field drawing
    // over its background, while second has only a background. The button at (150,60) lies clear
    // of both labels.
    void SetUp() override
    {
        for (auto* label : { &first, &second })
        {
            label->setEditable (true);
            label->addListener (&listener);
            window.addAndMakeVisible (*label);
        }

        first.setDrawables (box ({ 10, 10, 120, 20 }), nullptr, box ({ 10, 10, 120, 20 }, "#ffffff"));
        second.setDrawables (box ({ 10, 40, 120, 20 }), nullptr, nullptr);
        button.onClick = [this] { ++buttonClicks; };
        window.addAndMakeVisible (button);
        button.setBounds (150, 60, 40, 20);
    }

    // Dismissing menus keeps any menu opened by a right click from outliving the test.
    void TearDown() override { juce::PopupMenu::dismissAllActiveMenus(); }

    // Gives the centre of the text area in label coordinates. first's drawings grow to bounds
    // (8,8,124,24), so its text area is (2,2,120,20) and the centre is (62,12).
    juce::Point<float> middle (SVGLabel& label) { return label.getTextArea().toFloat().getCentre(); }

    /** Opens `label`'s editor with a click and waits until it has the focus. */
    SVGTextEditor& openByClick (SVGLabel& label)
    {
        input.click (label, middle (label));
        auto* editor = label.getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        // Focus reaches the editor through the message loop, so the click alone is not enough; the
        // wait gives up after 5000.
        EXPECT_TRUE (tessaroon::test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 5000));
        return *editor;
    }

    // Lets queued callbacks, such as change notifications, arrive before the log is checked.
    void settle() { tessaroon::test::pumpMessages (30); }

    juce::Component window;
    SVGLabel first { "first", "one" }, second { "second", "two" };
    juce::TextButton button { "button" };
    int buttonClicks = 0;
    RecordingListener listener;
    UserInput input { window, { 100, 100, 200, 90 } };
};

TEST_F (LabelEditingTest, typingAndReturnCommitsOnce)
{
    auto& editor = openByClick (first);
    EXPECT_EQ (listener.log, juce::StringArray ({ "shown:one" }));
    // While editing, the label is modal, so clicks elsewhere go to it first.
    EXPECT_TRUE (first.isCurrentlyModal (false));
    EXPECT_TRUE (first.getChildComponent (1)->isVisible()) << "the edit field is shown";

    // Command-A selects "one" so that the typed text replaces it.
    input.key (UserInput::command ('a'));
    input.type ("abc");
    // getText (true) reads the editor. Plain getText reads the committed text, which stays "one"
    // until the editor closes.
    EXPECT_EQ (first.getText (true), "abc");
    EXPECT_EQ (first.getText(), "one");
    input.key (UserInput::keyCode (KeyPress::returnKey));
    (void) editor;

    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return first.getCurrentTextEditor() == nullptr; }, 5000));
    settle();
    // The editor is reported hidden with its final text before the label commits and reports the
    // change.
    EXPECT_EQ (listener.log.joinIntoString (","), "shown:one,hidden:abc,changed:abc");
    EXPECT_EQ (first.getText(), "abc");
    EXPECT_FALSE (first.isCurrentlyModal (false));
    EXPECT_FALSE (first.getChildComponent (1)->isVisible());
}

TEST_F (LabelEditingTest, unchangedReturnAndEscapeReportNothing)
{
    // Each case gives the text typed, the key that closes the editor and the label text expected
    // afterwards.
    struct Case { const char* typed; int key; const char* text; };
    const Case cases[] = {
        { "", KeyPress::returnKey, "one" },
        { "xyz", KeyPress::escapeKey, "one" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        listener.log.clear();
        openByClick (first);
        input.type (c.typed);
        input.key (UserInput::keyCode (c.key));
        EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return first.getCurrentTextEditor() == nullptr; }, 5000));
        settle();
        // Escape after typing "xyz" still logs "hidden:one", so the editor's text is put back to
        // the label's before the hidden call. Unchanged text produces no change call with either
        // key.
        EXPECT_EQ (listener.log.joinIntoString (","), "shown:one,hidden:one");
        EXPECT_EQ (first.getText(), c.text);
        input.pause();
    }
}

TEST_F (LabelEditingTest, aClickOnAnotherButtonCommitsAndDoesNotClickIt)
{
    openByClick (first);
    input.type ("!");
    input.pause();
    // The click on the button lands while first is modal. It ends editing with a commit and is not
    // passed on to the button.
    input.click (button, { 5.0f, 5.0f });
    settle();

    EXPECT_EQ (first.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (first.getText(), "one!");
    EXPECT_EQ (listener.log.joinIntoString (","), "shown:one,hidden:one!,changed:one!");
    EXPECT_EQ (buttonClicks, 0);

    // The modal state can end a little after the editor has gone, so the second click waits for
    // it.
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return ! first.isCurrentlyModal (false); }, 5000));
    input.pause();
    input.click (button, { 5.0f, 5.0f });
    EXPECT_EQ (buttonClicks, 1) << "once editing ended, the button works";
}

TEST_F (LabelEditingTest, tabCommitsAndOpensTheNextEditableLabel)
{
    openByClick (first);
    input.type ("1");
    // key returns true when the tab press was used.
    EXPECT_TRUE (input.key (UserInput::keyCode (KeyPress::tabKey)));
    // The next label opens its editor and takes the focus through the message loop.
    EXPECT_TRUE (tessaroon::test::pumpUntil ([this] {
        auto* next = second.getCurrentTextEditor();
        return next != nullptr && next->hasKeyboardFocus (false);
    }, 5000));

    EXPECT_EQ (first.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (first.getText(), "one1");
    ASSERT_NE (second.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (second.getCurrentTextEditor()->hasKeyboardFocus (false));
    // The first label's whole commit sequence is logged before the second label's editor is shown.
    EXPECT_EQ (listener.log.joinIntoString (","), "shown:one,hidden:one1,changed:one1,shown:two");
}

TEST_F (LabelEditingTest, onlyAPlainClickOpensTheEditor)
{
    // A right-button click, a press dragged 30 to the right, a click on a disabled label and one
    // on a label never made editable must each leave no editor.
    input.click (first, middle (first), ModifierKeys (ModifierKeys::rightButtonModifier));
    EXPECT_EQ (first.getCurrentTextEditor(), nullptr) << "pop-up click";

    input.pause();
    input.press (first, middle (first));
    input.drag (first, middle (first) + juce::Point<float> (30.0f, 0.0f));
    input.release (first, middle (first) + juce::Point<float> (30.0f, 0.0f));
    EXPECT_EQ (first.getCurrentTextEditor(), nullptr) << "dragged";

    first.setEnabled (false);
    input.pause();
    input.click (first, middle (first));
    EXPECT_EQ (first.getCurrentTextEditor(), nullptr) << "disabled";

    // fixed never gets setEditable, unlike the labels set up for the test.
    SVGLabel fixed ("fixed", "x");
    window.addAndMakeVisible (fixed);
    fixed.setBounds (0, 60, 100, 20);
    input.pause();
    input.click (fixed, { 5.0f, 5.0f });
    EXPECT_EQ (fixed.getCurrentTextEditor(), nullptr) << "not editable";
}

TEST_F (LabelEditingTest, theEditorSitsOverTheTextAndStartsAsTheLabelSaysSo)
{
    struct Case { bool selectAll; juce::Range<int> selection; int caret; };
    // "one" has 3 characters. Without select-all the caret sits at its end with the empty
    // selection (3,3). With it, all of (0,3) is selected and the caret is still at 3.
    const Case cases[] = { { false, { 3, 3 }, 3 }, { true, { 0, 3 }, 3 } };

    for (auto& c : cases)
    {
        first.setSelectAllOnEdit (c.selectAll);
        first.showEditor();
        auto* editor = first.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The editor covers the text area grown by 1 on each side, which for first is
        // (1,1,122,22).
        EXPECT_EQ (editor->getBounds(), first.getTextArea().expanded (1));
        EXPECT_EQ (editor->getHighlightedRegion(), c.selection);
        EXPECT_EQ (editor->getCaretPosition(), c.caret);
        EXPECT_EQ (editor->getLeftIndent(), 0);
        EXPECT_EQ (editor->getName(), "first");
        // Closing with discard between cases keeps the text "one" for the next case.
        first.hideEditor (true);
    }
}

TEST_F (LabelEditingTest, setTextWhileEditingKeepsWhatWasTyped)
{
    struct Case
    {
        const char* typed;
        int key;
        const char* editing; // the editor's text after the program's update
        const char* text;    // the label's text once the key closed the editor
        const char* log;
    };

    const Case cases[] = {
        { "zzz", KeyPress::returnKey, "onezzz", "onezzz", "shown:one,changed:fresh,hidden:onezzz,changed:onezzz" },
        { "zzz", KeyPress::escapeKey, "onezzz", "fresh", "shown:one,changed:fresh,hidden:fresh" },
        { "", KeyPress::returnKey, "fresh", "fresh", "shown:one,changed:fresh,hidden:fresh" },
    };

    // Text typed before the update stays in the editor ("onezzz"); with nothing typed, the editor
    // takes "fresh". Return then commits the editor's text and Escape keeps "fresh". The third
    // case logs no second change because "fresh" is already the text.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + " " + juce::String (c.key));
        // Resetting without notification keeps the previous case's commit out of this case's log.
        first.setText ("one", juce::dontSendNotification);
        listener.log.clear();
        openByClick (first);
        input.type (c.typed);

        // The program's update is reported at once as "changed:fresh", while the editor stays
        // open.
        first.setText ("fresh", juce::sendNotification);
        ASSERT_NE (first.getCurrentTextEditor(), nullptr) << "the editor stays open";
        EXPECT_EQ (first.getText (true), c.editing);
        EXPECT_EQ (first.getText(), "fresh");

        input.key (UserInput::keyCode (c.key));
        EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return first.getCurrentTextEditor() == nullptr; }, 5000));
        settle();
        EXPECT_EQ (first.getText(), c.text);
        EXPECT_EQ (listener.log.joinIntoString (","), c.log);
        input.pause();
    }
}

TEST_F (LabelEditingTest, hideEditorTakesTheTextUnlessDiscarding)
{
    struct Case { bool discard; const char* text; const char* log; };
    const Case cases[] = {
        { true, "one", "shown:one,hidden:one+" },
        { false, "one+", "shown:one,hidden:one+,changed:one+" },
    };

    for (auto& c : cases)
    {
        listener.log.clear();
        first.setText ("one", juce::dontSendNotification);
        openByClick (first);
        input.type ("+");
        // Either way, hidden reports the typed "one+". Only without discard does the label take
        // that text and log a change.
        first.hideEditor (c.discard);
        EXPECT_EQ (first.getText(), c.text);
        EXPECT_EQ (listener.log.joinIntoString (","), c.log);
        input.pause();
    }
}

TEST_F (LabelEditingTest, deletingTheLabelWhileEditingLeavesNoModalState)
{
    auto doomed = std::make_unique<SVGLabel> ("doomed", "x");
    doomed->setEditable (true);
    window.addAndMakeVisible (*doomed);
    doomed->setBounds (0, 60, 100, 20);
    doomed->showEditor();
    ASSERT_TRUE (doomed->isCurrentlyModal (false));

    // Deleting the label while it is modal must clear the modal state, because the click on the
    // button only counts once no modal component is left.
    doomed.reset();
    EXPECT_TRUE (tessaroon::test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000));
    input.click (button, { 5.0f, 5.0f });
    EXPECT_EQ (buttonClicks, 1);
}

} // namespace
} // namespace zan

namespace zan
{
namespace
{

/** Counts pixels of exactly `colour` in the snapshot of `component`. */
int countPixels (juce::Component& component, juce::Colour colour)
{
    // Only exact matches count, so blended edge pixels of text are ignored and the thresholds stay
    // loose.
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

TEST (LabelDrawing, drawsItsTextInItsColourOverItsDrawingAlsoWhenDisabled)
{
    // This is the same colour as color:#5896d2 in the style below, fully opaque.
    const auto textColour = juce::Colour (0xff5896d2);
    juce::Component window;
    window.setSize (200, 60);
    SVGLabel label ("name", "HHHH");
    window.addAndMakeVisible (label);
    // The white background covers (10,10,120,30). The text bounds only set where the text goes.
    label.setDrawables (box ({ 10, 10, 120, 30 }, "#ffffff"), box ({ 20, 15, 100, 20 }), nullptr);
    label.applyStyle ("font-size:18px;color:#5896d2", true);

    const auto enabled = countPixels (window, textColour);
    // The threshold of 30 only asks that some glyph interiors hit the exact colour.
    EXPECT_GT (enabled, 30);
    EXPECT_GT (countPixels (window, juce::Colours::white), 100) << "the background drawing shows";

    label.setEnabled (false);
    // A disabled label keeps its colour: the count must be unchanged, not merely lower.
    EXPECT_EQ (countPixels (window, textColour), enabled) << "not dimmed";

    label.setEditable (true);
    label.showEditor();
    // With the editor open, the label draws no text of its own; this label has no edit field
    // drawing.
    EXPECT_EQ (countPixels (window, textColour), 0) << "nothing drawn while the editor is open";
    label.hideEditor (true);
}

TEST (LabelDrawing, aCopyDrawsWhatItsSourceDrawsAndCannotBeEdited)
{
    // Each copy sits alone in a window of its own, as an item of an open list does.
    const auto windowWith = [] (std::unique_ptr<SVGLabel> label)
    {
        auto window = std::make_unique<juce::Component>();
        window->setSize (200, 60);
        window->addAndMakeVisible (*label);
        return std::make_pair (std::move (window), std::move (label));
    };

    auto source = std::make_unique<SVGLabel> ("name", "Hg text");
    source->setDrawables (box ({ 10, 10, 120, 30 }, "#ffffff"), box ({ 30, 15, 90, 20 }), box ({ 12, 12, 110, 26 }, "#ff0000"));
    source->applyStyle ("font-size:18px;color:#5896d2;text-align:right", true);
    source->setEditable (true);
    // The copy is made while source still has its drawings, style and editable flag, before source
    // moves into its own window.
    auto copy = windowWith (source->createCopy());
    const auto original = windowWith (std::move (source));

    const auto drawnBy = [] (juce::Component& window) { return window.createComponentSnapshot (window.getLocalBounds()); };
    const auto expected = drawnBy (*original.first);
    const auto drawn = drawnBy (*copy.first);

    EXPECT_GT (countPixels (*copy.first, juce::Colour (0xff5896d2)), 30) << "the text shows";
    // The red edit field drawing must not show in the copy.
    EXPECT_EQ (countPixels (*copy.first, juce::Colours::red), 0) << "the edit field stays hidden";

    // Every pixel of the copy must equal the source's. ASSERT stops at the first difference and
    // reports its place.
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;

    EXPECT_EQ (copy.second->getTextArea(), original.second->getTextArea());
    EXPECT_EQ (copy.second->getStyleText(), original.second->getStyleText());
    // The copy is not editable even though its source is.
    EXPECT_FALSE (copy.second->isEditable());
}

/** Counts the pixels with any ink in the snapshot of `component`. */
int countInkedPixels (juce::Component& component)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return count;
}

TEST (LabelDrawing, textSquashedUnderAPixelHighInItsWindowIsNotDrawn)
{
    // A skin stretched into a very wide and low window: 18 units of text become 0.72 pixels high.
    struct Case
    {
        float verticalScale;
        bool inked;
    };

    // 18 units of text scaled by 0.04 make 0.72 pixels, below one, and must draw nothing. At 0.1
    // they make 1.8 pixels and must show.
    for (const auto c : { Case { 0.04f, false }, Case { 0.1f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.verticalScale);
        juce::Component window;
        window.setSize (1200, 60);
        SVGLabel label ("name", "HHHH");
        window.addAndMakeVisible (label);
        // The text bounds rect has no fill, so any ink in the window comes from the text.
        label.setDrawables (nullptr, drawing ("<rect x=\"0\" y=\"0\" width=\"100\" height=\"30\" fill=\"none\"/>"), nullptr);
        label.applyStyle ("font-size:18px;color:#ffffff", true);
        // The horizontal scale of 6 spreads the 100-wide text area over 600 of the window's 1200
        // pixels.
        label.setTransform (juce::AffineTransform::scale (6.0f, c.verticalScale));

        EXPECT_EQ (countInkedPixels (window) > 0, c.inked);
    }
}

} // namespace
} // namespace zan

//==============================================================================
namespace zan
{
namespace
{

TEST (LabelStyle, keysSetTheLookAndReadBack)
{
    struct Case { const char* css; const char* key; const char* value; };
    // With no style set, the label reads back 12pt, opaque black, center and no family. Sizes
    // without a unit read back as points with trailing zeros dropped, while px is kept. text-align
    // is lower-cased, and both justify and middle read back as center. font-style is capitalised.
    // caret-color is not read back by the label. getStyleText returns the css exactly as given.
    const Case cases[] = {
        { "", "font-size", "12pt" },
        { "", "color", "#ff000000" },
        { "", "text-align", "center" },
        { "", "font-family", "" },
        { "color:#5896d2", "color", "#ff5896d2" },
        { "text-align:RIGHT", "text-align", "right" },
        { "text-align:justify", "text-align", "center" },
        { "text-align:middle", "text-align", "center" },
        { "font-size:12.50", "font-size", "12pt" },
        { "font-size:12.5", "font-size", "12.5pt" },
        { "font-size:14px", "font-size", "14px" },
        { "font-family:Open Sans;font-style:regular", "font-style", "Regular" },
        { "caret-color:#fff", "caret-color", "" },
    };

    for (auto& c : cases)
    {
        SVGLabel label ("n", {});
        // Passing true keeps the css text for getStyleText.
        label.applyStyle (c.css, true);
        EXPECT_EQ (label.getStyleValue (c.key), c.value) << c.css;
        EXPECT_EQ (label.getStyleText(), c.css);
    }
}

TEST (LabelStyle, alignmentAndFontReachWhatIsDrawn)
{
    SVGLabel label ("n", {});
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 15.0f) << "the default face until a font style is set";

    label.applyStyle ("text-align:justify;font-size:14px", false);
    // 17 differs from the default 33, which shows that the alignment reached the label. The height
    // follows the 14px size.
    EXPECT_EQ (label.getJustificationType().getFlags(), 17);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
    // Applied without notification, the style changes the look but its text is not kept.
    EXPECT_TRUE (label.getStyleText().isEmpty()) << "kept only when applied with notification";

    label.applyStyle ("font-family:Open Sans;font-style:Regular", true);
    // The font's typeface must be the very object the shared registry holds for Open Sans Regular.
    const juce::SharedResourcePointer<tessaroon::TypefaceRegistry> faces;
    EXPECT_EQ (label.getFont().getTypefacePtr(), faces->find ("Open Sans", "Regular"));
}

//==============================================================================
/** A skin root on the desktop with the widgets of `skin`. */
class LabelSkinTest : public ::testing::Test
{
protected:
    // Loads the skin first, then builds UserInput over the root at bounds.
    void load (const juce::String& skin, juce::Rectangle<int> bounds = { 100, 100, 100, 50 })
    {
        root.loadSVG (skin);
        input = std::make_unique<UserInput> (root, bounds);
    }

    SVGLabel* find (const juce::String& name) { return root.findWidget<SVGLabel> (name); }

    test::NullProcessor processor;
    test::RecordingEditor root { processor };
    std::unique_ptr<UserInput> input;
};

TEST_F (LabelSkinTest, theFixtureLabelIsBuiltFromItsParts)
{
    load (test::fixtureSkin(), { 100, 100, 200, 100 });
    auto* label = find ("fileName");
    ASSERT_NE (label, nullptr);

    EXPECT_TRUE (label->isEditable());
    EXPECT_EQ (label->getEditorStyle(), "color:#ffffff");
    EXPECT_EQ (label->getTextColour().getARGB(), 0xff5896d2u);
    EXPECT_EQ (label->getStyleValue ("font-size"), "9pt");
    // The text area is relative to the label, so adding the label's position gives root
    // coordinates.
    EXPECT_EQ (label->getTextArea() + label->getPosition(), juce::Rectangle<int> (12, 41, 56, 10));

    label->setText ("take 1", juce::sendNotification);
    // The root records the label's change under the label's name.
    EXPECT_EQ (root.calls, juce::StringArray ({ "labelTextChanged fileName" }));
}

TEST_F (LabelSkinTest, partsAndStyleTextFollowTheIdRules)
{
    struct Case
    {
        const char* body;
        bool editable;
        const char* editorStyle;
        juce::uint32 colour;
        juce::Rectangle<int> textArea;   // in document coordinates
    };

    // Ids are split at ';'. In the first case, with "Label", the colour in the id is not applied
    // and the text stays black. In the second, "text-bounds" and "Text-Bounds_2_" both match, and
    // the first rect, (12,12,20,6), sets the text area. In the third, an editor group whose id is
    // in escaped form makes the label editable and keeps no style. In the fourth, the first editor
    // group's style is kept, and the text area (10,10,60,10) spans the background and both edit
    // rects, x from 10 to 70.
    const Case cases[] = {
        { "<g id=\"L;Label;color:#fff\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/></g>",
          false, "", 0xff000000, { 10, 10, 40, 10 } },
        { "<g id=\"L;label;color:#00ff00\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/>"
          "<rect id=\"text-bounds\" x=\"12\" y=\"12\" width=\"20\" height=\"6\"/>"
          "<rect id=\"Text-Bounds_2_\" x=\"30\" y=\"12\" width=\"5\" height=\"6\"/></g>",
          false, "", 0xff00ff00, { 12, 12, 20, 6 } },
        { "<g id=\"L;label\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/>"
          "<g id=\"Editor_x3B_color:_x23_00ff00_1_\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/>"
          "<text id=\"text\" x=\"12\" y=\"18\">sample</text></g></g>",
          true, "", 0xff000000, { 10, 10, 40, 10 } },
        { "<g id=\"L;label\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/>"
          "<g id=\"editor;color:#00ff00\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"10\"/></g>"
          "<g id=\"editor;color:#0000ff\"><rect x=\"60\" y=\"10\" width=\"10\" height=\"10\"/></g></g>",
          true, "color:#00ff00", 0xff000000, { 10, 10, 60, 10 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        test::NullProcessor owner;
        test::RecordingEditor skin (owner);
        skin.loadSVG (test::tinySkin (c.body));
        auto* label = skin.findWidget<SVGLabel> ("L");
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->isEditable(), c.editable);
        EXPECT_EQ (label->getEditorStyle(), c.editorStyle);
        EXPECT_EQ (label->getTextColour().getARGB(), c.colour);
        EXPECT_EQ (label->getTextArea() + label->getPosition(), c.textArea);
    }
}

TEST_F (LabelSkinTest, drawsItsStyledColourAlsoDisabled)
{
    const auto colour = juce::Colour (0xff5896d2);
    // A 30px font gives large glyphs over the white background, so many pixels hit the exact
    // colour.
    load (test::tinySkin ("<g id=\"big;label;color:#5896d2;font-size:30px\">"
                          "<rect x=\"5\" y=\"5\" width=\"90\" height=\"40\" fill=\"#ffffff\"/></g>"));
    auto* label = find ("big");
    ASSERT_NE (label, nullptr);
    label->setText ("HHHH", juce::dontSendNotification);

    // Counts exact-colour pixels the same way countPixels does, over the whole root.
    auto count = [&]
    {
        const auto image = root.createComponentSnapshot (root.getLocalBounds());
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;

        return n;
    };

    const auto enabled = count();
    EXPECT_GT (enabled, 30);
    label->setEnabled (false);
    // Disabled, the label draws its styled colour unchanged.
    EXPECT_EQ (count(), enabled);
}

TEST_F (LabelSkinTest, anEditInTheSkinReachesTheRoot)
{
    load (test::tinySkin ("<g id=\"name;label\"><rect x=\"10\" y=\"10\" width=\"80\" height=\"20\" fill=\"#ffffff\"/>"
                          "<g id=\"editor;color:#ff0000;caret-color:#00ff00\">"
                          "<rect x=\"10\" y=\"10\" width=\"80\" height=\"20\" fill=\"#202020\"/></g></g>"));
    // root.setBounds gives the root the same rectangle that the UserInput was built with.
    root.setBounds (100, 100, 100, 50);
    auto* label = find ("name");
    ASSERT_NE (label, nullptr);

    input->click (*label, label->getTextArea().toFloat().getCentre());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // The colour and caret-color in the editor group's id reach the text editor's text colour and
    // caret colour.
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId).getARGB(), 0xffff0000u);
    EXPECT_EQ (editor->getCaretColour().getARGB(), 0xff00ff00u);
    ASSERT_TRUE (tessaroon::test::pumpUntil ([editor] { return editor->hasKeyboardFocus (false); }, 5000));

    input->type ("song");
    input->key (UserInput::keyCode (KeyPress::returnKey));
    // The change reaches the root only after the editor closes through the message loop, so the
    // test waits for the call.
    EXPECT_TRUE (tessaroon::test::pumpUntil ([&] { return root.calls.size() == 1; }, 5000));
    EXPECT_EQ (root.calls, juce::StringArray ({ "labelTextChanged name" }));
    EXPECT_EQ (label->getText(), "song");
}

} // namespace
} // namespace zan
