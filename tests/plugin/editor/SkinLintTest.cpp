// The compiled-in skin as the widget library builds it: every widget the main view binds, with
// its class, its parts and its looks, text in the embedded faces, and the library's rules.

#include "MainViewRig.h"

#include "Velmora/widgets/SVGComboBoxPopUp.h"
#include "Velmora/skin/SkinIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

enum class Kind { toggle, button, slider, dial, combobox, label, container, layer };

struct Expected
{
    juce::String name;
    Kind kind;
    /** Inside the "AboutScreen" layer rather than at the root. */
    bool inLayer = false;
};

// Builds the list of every widget the main view binds, in the order the checks walk it. The count
// test compares this list's length with the number of widget ids in the document, so a widget
// added to the skin must be added here too.
std::vector<Expected> expectedWidgets()
{
    std::vector<Expected> all;

    // A binding of ButtonKind::toggle is expected as a toggle; a binding of any other kind is
    // expected as a plain button.
    for (const auto& binding : MainComponent::buttonBindings())
        all.push_back ({ binding.name, binding.kind == ButtonKind::toggle ? Kind::toggle : Kind::button });

    all.push_back ({ "click", Kind::toggle });

    for (auto name : { "bpmMult2", "bpmDiv2", "addTag", "deleteTag", "playLoad", "selectOutputFolder", "openOutputFolder",
                       "saveAsDefault", "settings", "about" })
        all.push_back ({ name, Kind::button });

    for (auto name : { "bpm", "playGain", "recGain" })
        all.push_back ({ name, Kind::slider });

    all.push_back ({ "playBars", Kind::dial });
    all.push_back ({ "recBars", Kind::dial });
    all.push_back ({ "startMode", Kind::combobox });
    all.push_back ({ "tag", Kind::combobox });

    for (auto name : { "fileName", "playerFileName", "outputFile" })
        all.push_back ({ name, Kind::label });

    for (auto name : { "playBuffer", "recBuffer1", "recBuffer2" })
        all.push_back ({ name, Kind::container });

    all.push_back ({ "AboutScreen", Kind::layer });
    // Only these two entries set inLayer, so every other widget must sit at the root of the skin
    // and not inside the layer.
    all.push_back ({ "version", Kind::label, true });
    all.push_back ({ "website", Kind::button, true });
    return all;
}

juce::String typeName (Kind kind)
{
    // The entries follow the order of Kind, because the enum value is used as the index:
    // Kind::dial is 3, so names[3] gives "dial". Reordering either list without the other breaks
    // every type check.
    static const char* names[] { "toggle", "button", "slider", "dial", "combobox", "label", "container", "layer" };
    return names[(int) kind];
}

/** The widget of that name and kind among owner's widgets, built with the class the kind makes. */
juce::Component* findBuilt (const zan::SVGComponent& owner, const Expected& expected)
{
    // Two kinds share each of the first two classes. Toggles and buttons are both SVGButton,
    // sliders and dials are both SVGSlider, and a layer is looked up as a plain SVGComponent. The
    // nullptr after the switch is reached only by a value outside the enum.
    switch (expected.kind)
    {
        case Kind::toggle:
        case Kind::button: return owner.findWidget<zan::SVGButton> (expected.name);
        case Kind::slider:
        case Kind::dial: return owner.findWidget<zan::SVGSlider> (expected.name);
        case Kind::combobox: return owner.findWidget<zan::SVGComboBox> (expected.name);
        case Kind::label: return owner.findWidget<zan::SVGLabel> (expected.name);
        case Kind::container: return owner.findWidget<zan::SVGContainer> (expected.name);
        case Kind::layer: return owner.findWidget<zan::SVGComponent> (expected.name);
    }

    return nullptr;
}

/** Every widget id of the document: decoded name and lower-case type, with the element. */
struct SkinElement
{
    // The widget id parsed from decodedId; its type is the lower-case text compared with typeName.
    zan::WidgetId id;
    juce::String decodedId;
    // Points into the fixture's document, so it is valid only while that document lives.
    const juce::XmlElement* element;
    // True for anything found below a "layer" element, at any depth reached by collectWidgets.
    bool inLayer;
};

// Walks the children depth-first. A child whose decoded id parses as a widget id is recorded, and
// its children are searched only if it is a layer, so the parts inside a button or combo box are
// never counted as widgets. A group that has an id but no widget id is searched with the same
// inLayer. Any other child is skipped together with everything inside it.
void collectWidgets (const juce::XmlElement& element, bool inLayer, std::vector<SkinElement>& out)
{
    for (auto* child : element.getChildIterator())
    {
        const auto decoded = zan::decodeId (child->getStringAttribute ("id"));

        if (auto id = zan::parseWidgetId (decoded))
        {
            out.push_back ({ *id, decoded, child, inLayer });

            // Descending marks everything below as inLayer, which the placement checks compare
            // with Expected::inLayer.
            if (id->type == "layer")
                collectWidgets (*child, true, out);
        }
        else if (child->hasTagName ("g") && child->hasAttribute ("id"))
        {
            collectWidgets (*child, inLayer, out);
        }
    }
}

struct CompiledSkin : ::testing::Test
{
    // Builds the view at the default 840x594 size, so the size checks on buttons measure that
    // layout. It also parses MainComponent::compiledSkin() a second time as raw XML, for the
    // checks that read the document itself.
    CompiledSkin()
    {
        rig.makeView();
        rig.view->setSize (840, 594);
        document = juce::parseXML (MainComponent::compiledSkin());
        collectWidgets (*document, false, elements);
    }

    test::MainViewRig rig;
    std::unique_ptr<juce::XmlElement> document;
    std::vector<SkinElement> elements;
};

// Each expected name must appear exactly once in the document, with its type and the right
// placement. It must also be built with the class its kind makes inside its owner, and be absent
// from the other component.
TEST_F (CompiledSkin, holdsEveryBoundWidgetOnceWithItsTypeAndClass)
{
    ASSERT_NE (document, nullptr);
    const auto& layer = rig.view->getWidgets().aboutScreen;
    ASSERT_NE (layer, nullptr);

    for (const auto& expected : expectedWidgets())
    {
        SCOPED_TRACE (expected.name.toStdString());
        int occurrences = 0;

        for (const auto& element : elements)
        {
            if (element.id.name != expected.name)
                continue;

            ++occurrences;
            EXPECT_EQ (element.id.type, typeName (expected.kind));
            EXPECT_EQ (element.inLayer, expected.inLayer);
        }

        EXPECT_EQ (occurrences, 1);
        // Layer widgets are looked up in the About screen and root widgets in the view. The check
        // on the other component catches a widget that was built in both places.
        const zan::SVGComponent& owner = expected.inLayer ? *layer : *rig.view;
        const zan::SVGComponent& other = expected.inLayer ? *rig.view : *layer;
        EXPECT_NE (findBuilt (owner, expected), nullptr);
        EXPECT_EQ (other.findWidget<juce::Component> (expected.name), nullptr);
    }

    // Every expected name was counted exactly once above, so equal sizes leave no room for a
    // widget id in the document that the view does not bind.
    EXPECT_EQ (elements.size(), expectedWidgets().size()) << "no widget the view does not bind";
}

TEST_F (CompiledSkin, buttonsHaveTheirLooks)
{
    for (const auto& expected : expectedWidgets())
    {
        if (expected.kind != Kind::toggle && expected.kind != Kind::button)
            continue;

        SCOPED_TRACE (expected.name.toStdString());
        const zan::SVGComponent& owner = expected.inLayer ? *rig.view->getWidgets().aboutScreen : *rig.view;
        auto* button = owner.findWidget<zan::SVGButton> (expected.name);
        ASSERT_NE (button, nullptr);
        // State images are read by index: 0 is the off look, 4 the on look of a toggle, and 3 the
        // disabled look.
        EXPECT_NE (button->getStateImage (0), nullptr) << "off";

        if (expected.kind == Kind::toggle)
        {
            EXPECT_NE (button->getStateImage (4), nullptr) << "on";
        }

        // The minimum of 20 by 18 is measured in the view at 840x594, as the fixture sizes it.
        EXPECT_GE (button->getWidth(), 20);
        EXPECT_GE (button->getHeight(), 18);
    }

    // Walks every processor index from playMinus4BarsIndex to playPlus3BeatsIndex inclusive. This
    // relies on the shift-button indices being contiguous in the processor.
    for (int index = P::playMinus4BarsIndex; index <= P::playPlus3BeatsIndex; ++index)
    {
        auto* shift = rig.view->getWidgets().buttonFor (index);
        ASSERT_NE (shift, nullptr);
        EXPECT_NE (shift->getStateImage (3), nullptr) << shift->getName() << " has a disabled look";
    }

    for (auto* tempoButton : { rig.view->getWidgets().bpmMult2, rig.view->getWidgets().bpmDiv2 })
        EXPECT_NE (tempoButton->getStateImage (3), nullptr) << tempoButton->getName() << " has a disabled look";
}

TEST_F (CompiledSkin, theEditableAndStyledPartsExist)
{
    const auto& w = rig.view->getWidgets();
    // Of the three labels, only the file name may be edited; the other two only show text.
    EXPECT_TRUE (w.fileName->isEditable());
    EXPECT_FALSE (w.playerFileName->isEditable());
    EXPECT_FALSE (w.outputFile->isEditable());

    auto* folded = w.tag->getFoldedButton();
    ASSERT_NE (folded, nullptr);
    ASSERT_NE (folded->getStateLabel (0), nullptr);
    // The tag combo box's folded button carries an editable label in its off state.
    EXPECT_TRUE (folded->getStateLabel (0)->isEditable()) << "a new tag can be typed";

    for (auto* gain : { w.playGain, w.recGain })
    {
        ASSERT_NE (gain->getValueLabel(), nullptr) << gain->getName();
        EXPECT_NE (gain->getTrack(), nullptr);
        EXPECT_NE (gain->getThumb(), nullptr);
    }

    for (auto* dial : { w.playBars, w.recBars })
    {
        EXPECT_NE (dial->getIncButton(), nullptr) << dial->getName();
        EXPECT_NE (dial->getDecButton(), nullptr) << dial->getName();
    }

    for (auto* container : { w.playBuffer, w.recBuffer1, w.recBuffer2 })
        EXPECT_EQ (container->colour, juce::Colour (0xff325981)) << container->getName();
}

/** Every label of the built skin: on its own, and inside buttons, sliders and combo boxes. */
std::vector<zan::SVGLabel*> allLabels (const zan::SVGComponent& owner)
{
    // Collects the labels of one component and recurses into nested components such as the About
    // layer. The casts are tried in order and the first match wins, so the SVGComponent case only
    // takes widgets that none of the earlier classes match.
    std::vector<zan::SVGLabel*> labels;
    auto fromButton = [&] (zan::SVGButton* button)
    {
        // The null test sits in the loop condition, so a combo box without a folded button adds
        // nothing.
        for (int state = 0; button != nullptr && state < zan::SVGButton::numStates; ++state)
            if (auto* label = button->getStateLabel (state))
                labels.push_back (label);
    };

    for (const auto& widget : owner.getWidgets())
    {
        if (auto* label = dynamic_cast<zan::SVGLabel*> (widget.get()))
            labels.push_back (label);
        else if (auto* button = dynamic_cast<zan::SVGButton*> (widget.get()))
            fromButton (button);
        else if (auto* combo = dynamic_cast<zan::SVGComboBox*> (widget.get()))
            fromButton (combo->getFoldedButton());
        else if (auto* slider = dynamic_cast<zan::SVGSlider*> (widget.get()); slider != nullptr && slider->getValueLabel() != nullptr)
            labels.push_back (slider->getValueLabel());
        else if (auto* layer = dynamic_cast<zan::SVGComponent*> (widget.get()))
            for (auto* inner : allLabels (*layer))
                labels.push_back (inner);
    }

    return labels;
}

TEST_F (CompiledSkin, everyTextIsSetInAnEmbeddedFaceAtAReadableSize)
{
    // SharedResourcePointer gives the shared registry instance, so find returns the same typeface
    // objects the labels use.
    juce::SharedResourcePointer<TypefaceRegistry> faces;
    const auto sans = faces->find ("Open Sans", "Regular");
    const auto lcd = faces->find ("DSEG14 Classic", "Bold");
    ASSERT_NE (sans, nullptr);
    ASSERT_NE (lcd, nullptr);

    const auto labels = allLabels (*rig.view);
    ASSERT_FALSE (labels.empty());

    for (auto* label : labels)
    {
        SCOPED_TRACE (label->getName().toStdString() + " in " + label->getParentComponent()->getName().toStdString());
        const auto face = label->getFont().getTypefacePtr();
        // Typefaces are compared by pointer, so a label set in a different face, even one with the
        // same name, fails here.
        EXPECT_TRUE (face == sans || face == lcd) << label->getFontStyle().family << " " << label->getFontStyle().style;
        // Heights below 11 fail for both faces.
        EXPECT_GE (label->getFont().getHeight(), 11.0f);
    }
}

/** The rules of the widget library that a skin must keep for nothing to be lost. */
TEST_F (CompiledSkin, keepsTheLibrarysRules)
{
    // Top-level children that are not groups must be elements that draw nothing.
    static const juce::StringArray notDrawn { "defs", "style", "title", "desc", "metadata" };

    for (auto* child : document->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("g") || notDrawn.contains (child->getTagName())) << "drawing outside the groups: "
                                                                                      << child->getTagName();

    // The flag is true only for the direct children of a top-level defs. Every deeper call passes
    // false, so a gradient nested one level inside defs, or anywhere in a group, fails.
    std::function<void (const juce::XmlElement&, bool)> gradientsOnlyIn = [&] (const juce::XmlElement& element, bool topLevelDefs)
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->hasTagName ("linearGradient") || child->hasTagName ("radialGradient"))
            {
                EXPECT_TRUE (topLevelDefs) << "gradient " << child->getStringAttribute ("id") << " outside the top-level defs";
            }

            gradientsOnlyIn (*child, false);
        }
    };

    for (auto* child : document->getChildIterator())
        gradientsOnlyIn (*child, child->hasTagName ("defs"));

    // A layer must carry no transform, and no combo box may lie inside a layer. The check on the
    // built layer below confirms that the tag combo box was not placed there.
    for (const auto& element : elements)
    {
        if (element.id.type == "layer")
        {
            EXPECT_FALSE (element.element->hasAttribute ("transform")) << element.id.name;
        }

        if (element.inLayer)
        {
            EXPECT_NE (element.id.type, "combobox") << element.id.name;
        }
    }

    EXPECT_EQ (rig.view->getWidgets().aboutScreen->findWidget<zan::SVGComboBox> ("tag"), nullptr);
}

/** How far below its folded button's top an opened combo box's top piece starts, in document
    units. The library places the open drawing by its offset from the folded button, so a top
    piece drawn elsewhere in the skin moves the list's frame away from the list. */
float openTopPieceOffset (zan::SVGComboBox& combo)
{
    // Returns infinity when a part is missing, so the EXPECT_NEAR that reads the result fails
    // instead of passing on a default value. Otherwise it opens the pop-up, measures, and closes
    // it again, leaving the combo box folded for the next call.
    auto* folded = combo.getFoldedButton();
    EXPECT_NE (folded, nullptr);

    if (folded == nullptr || folded->getStateImage (0) == nullptr)
        return std::numeric_limits<float>::infinity();

    combo.showPopup();
    auto* popup = combo.getPopup();
    EXPECT_NE (popup, nullptr) << "opens";

    if (popup == nullptr || popup->getPieces().empty())
        return std::numeric_limits<float>::infinity();

    // The pop-up's first piece is its copy of the skin's top piece.
    const auto offset = popup->getPieces().front()->getDrawableBounds().getY() - folded->getStateImage (0)->getDrawableBounds().getY();
    combo.hidePopup();
    return offset;
}

/** The skin with the first "top" piece of the combo box named comboName moved down by dy. */
juce::String skinWithTopPieceMoved (const juce::String& skin, const juce::String& comboName, float dy)
{
    // Finds the first combo box with that name, searching depth-first. Inside it, it takes the
    // first child whose id starts with "open" (in any case) and, within that, the first child
    // whose id starts with "top". It sets that piece's transform to a vertical translation of dy,
    // replacing any transform the piece already had.
    auto root = juce::parseXML (skin);
    std::function<juce::XmlElement*(juce::XmlElement&)> findCombo = [&] (juce::XmlElement& element) -> juce::XmlElement*
    {
        for (auto* child : element.getChildIterator())
        {
            const auto id = zan::parseWidgetId (zan::decodeId (child->getStringAttribute ("id")));

            if (id && id->type == "combobox" && id->name == comboName)
                return child;

            if (auto* found = findCombo (*child))
                return found;
        }

        return nullptr;
    };

    const auto startsWith = [] (const juce::XmlElement& e, const char* prefix)
    { return e.getStringAttribute ("id").startsWithIgnoreCase (prefix); };

    if (auto* combo = root != nullptr ? findCombo (*root) : nullptr)
        for (auto* open : combo->getChildIterator())
            if (startsWith (*open, "open"))
                for (auto* piece : open->getChildIterator())
                    if (startsWith (*piece, "top"))
                    {
                        piece->setAttribute ("transform", "translate(0," + juce::String (dy) + ")");
                        return root->toString();
                    }

    // When nothing matches, it records a failure and returns the skin unchanged. The later
    // expectation of a 3-unit offset then fails as well.
    ADD_FAILURE() << "no top piece in " << comboName;
    return skin;
}

// Both combo boxes must open with an offset within 0.01 of zero. A second view is then built from
// a skin whose startMode top piece was moved down by 3, and it must measure 3. This shows the
// measurement can catch a misplaced piece and is not always zero.
TEST_F (CompiledSkin, eachComboBoxOpensWithItsTopPieceAtItsFoldedButtonsTop)
{
    const auto& w = rig.view->getWidgets();

    for (auto* combo : { w.startMode, w.tag })
    {
        ASSERT_NE (combo, nullptr);
        EXPECT_NEAR (openTopPieceOffset (*combo), 0.0f, 0.01f) << combo->getName();
    }

    // A skin whose top piece lies lower is caught.
    test::MainViewRig moved;
    moved.makeView (skinWithTopPieceMoved (MainComponent::compiledSkin(), "startMode", 3.0f));
    // The same size as the fixture's view, so both measurements are taken under the same layout.
    moved.view->setSize (840, 594);
    ASSERT_NE (moved.view->getWidgets().startMode, nullptr);
    EXPECT_NEAR (openTopPieceOffset (*moved.view->getWidgets().startMode), 3.0f, 0.01f);
}

} // namespace
} // namespace tessaroon
