/*
 * Tests the editor's main view, built by test::MainViewRig from a processor whose state each test
 * may set before calling makeView. It covers combo contents, the About layer, slider ranges and
 * the decibel mapping of the gain sliders, and where the waveform views sit. It also covers
 * right-click handling, parameter bindings, visibility that depends on deployment, and tempo
 * widget enabling. A parameterised suite feeds altered skin texts to the view and checks that the
 * remaining widgets still follow the engine. It also checks that every view detaches when the main
 * view is destroyed.
 */
#include "MainViewRig.h"

#include <TestSupport.h>
#include <UserInput.h>

#include <gtest/gtest.h>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

// Reads item texts by selecting ids 1 to getNumItems in turn without notification, so it relies on
// ids being contiguous from 1 and leaves the last item selected.
juce::StringArray comboItems (zan::SVGComboBox& box)
{
    juce::StringArray texts;

    for (int id = 1; id <= box.getNumItems(); ++id)
    {
        box.setSelectedId (id, juce::dontSendNotification);
        texts.add (box.getText());
    }

    return texts;
}

// Open popup menus register as modal components, so this count stands for the number of open
// menus.
int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissal finishes asynchronously, so the message loop is pumped until no modal component is
    // left; the assertion fails once the 10000 limit given to pumpUntil runs out, and it only
    // returns from this helper, not from the calling test.
    ASSERT_TRUE (test::pumpUntil ([] { return openMenus() == 0; }, 10000));
}

TEST (MainView, offersTheStartModesAndTheNonEmptyTagsInListOrder)
{
    test::MainViewRig rig;
    // Clearing entry 1 and filling entry 10 checks that empty prefixes are skipped and that items
    // follow list order, so "drums" comes last.
    rig.processor.contentPrefixes[1] = {};
    rig.processor.contentPrefixes[10] = "drums";
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    ASSERT_NE (w.startMode, nullptr);
    EXPECT_EQ (comboItems (*w.startMode),
               juce::StringArray ("Start with next host beat", "Start with next host bar", "Manual"));

    ASSERT_NE (w.tag, nullptr);
    ASSERT_NE (w.tag->getFoldedButton(), nullptr);
    EXPECT_EQ (w.tag->getFoldedButton()->getLabelText(), "(none)") << "shown while nothing is selected";
    EXPECT_EQ (comboItems (*w.tag), juce::StringArray ("beats", "keys", "guitar", "brass", "instru", "fx", "drums"));

    // Clearing entry 0 after construction and refilling drops "beats"; because comboItems reads
    // from id 1, this also shows the ids restart at 1.
    rig.processor.contentPrefixes[0] = {};
    rig.view->fillTagCombo();
    EXPECT_EQ (comboItems (*w.tag), juce::StringArray ("keys", "guitar", "brass", "instru", "fx", "drums"))
        << "refilled from the list, ids from 1 again";
}

TEST (MainView, theAboutLayerShowsTheProjectsOwnVersion)
{
    test::MainViewRig rig;
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    ASSERT_NE (w.aboutScreen, nullptr);
    EXPECT_FALSE (w.aboutScreen->isVisible());
    ASSERT_NE (w.version, nullptr);
    EXPECT_EQ (w.version->getText(), "Version: " + juce::String (TESSAROON_VERSION));
    EXPECT_NE (w.website, nullptr);
    // The version label is reached through the widgets only; a search from the view by name finds
    // nothing.
    EXPECT_EQ (rig.view->findWidget<zan::SVGLabel> ("version"), nullptr) << "inside the layer only";
}

TEST (MainView, slidersAndDialsTakeTheirRangesAndTheGainSlidersShowDecibels)
{
    test::MainViewRig rig;
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    struct Case
    {
        zan::SVGSlider* slider;
        double minimum, maximum, interval;
    };

    for (const auto& [slider, minimum, maximum, interval] : {
             Case { w.bpm, 20.0, 500.0, 1.0 },
             Case { w.playBars, 1.0, 100000.0, 1.0 },
             Case { w.recBars, 1.0, 100000.0, 1.0 },
             Case { w.playGain, -60.0, 18.0, 0.1 },
             Case { w.recGain, -60.0, 18.0, 0.1 },
         })
    {
        ASSERT_NE (slider, nullptr);
        SCOPED_TRACE (slider->getName().toStdString());
        EXPECT_EQ (slider->getMinimum(), minimum);
        EXPECT_EQ (slider->getMaximum(), maximum);
        // Bounds are compared exactly, while the interval uses a floating-point tolerance.
        EXPECT_DOUBLE_EQ (slider->getInterval(), interval);
    }

    ASSERT_NE (w.playGain->getValueLabel(), nullptr);
    // The value label formats with one decimal place and a " dB" suffix.
    w.playGain->setValue (-20.0, juce::dontSendNotification);
    EXPECT_EQ (w.playGain->getValueLabel()->getText(), "-20.0 dB");
}

TEST (MainView, gainSlidersShowTwentyLog10OfTheGain)
{
    struct Case
    {
        float gain;
        double decibels;
    };

    // 20·log10 gives 0 dB for 1.0, -20 dB for 0.1 and -60 dB for 0.001, while 7.943282 gives about
    // 18 dB; 0 and 8 lie outside the range and are expected to land on the -60 and 18 ends.
    for (const auto& [gain, decibels] : { Case { 1.0f, 0.0 }, Case { 0.1f, -20.0 }, Case { 0.001f, -60.0 },
                                          Case { 7.943282f, 18.0 }, Case { 0.0f, -60.0 }, Case { 8.0f, 18.0 } })
    {
        SCOPED_TRACE (gain);
        // Each case gets a fresh rig, and the gain passes through the parameter's UI value, so the
        // mapping is checked from what the parameter reports rather than from the raw gain.
        test::MainViewRig rig;
        rig.processor.playGain = gain;
        const auto uiValue = static_cast<double> (rig.processor.getParam (P::playGainIndex)->getValueAsVar());
        EXPECT_NEAR (MainComponent::sliderFromGainUiValue (uiValue), decibels, 1.0e-4);
    }

    // The UI value is the slider's decibels divided by twenty: -20 gives -1.0 and 6 gives 0.3.
    EXPECT_DOUBLE_EQ (MainComponent::gainUiValueFromSlider (-20.0), -1.0);
    EXPECT_DOUBLE_EQ (MainComponent::gainUiValueFromSlider (6.0), 0.3);
}

TEST (MainView, theWaveformViewsCoverTheirPlaceholdersAtEverySizeInThePlaceholdersColour)
{
    test::MainViewRig rig;
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    struct Case
    {
        zan::SVGContainer* container;
        juce::Component* view;
    };

    // Both playing thumbnails share the single play placeholder, while each recording thumbnail
    // has its own.
    const Case cases[] {
        { w.playBuffer, rig.processor.playingThumbnails[0].get() },
        { w.playBuffer, rig.processor.playingThumbnails[1].get() },
        { w.recBuffer1, &rig.processor.recordingThumbnails[0] },
        { w.recBuffer2, &rig.processor.recordingThumbnails[1] },
    };

    // The second size doubles the first, so placement must follow resizing rather than fixed
    // coordinates.
    for (const auto size : { juce::Rectangle<int> (840, 594), juce::Rectangle<int> (1680, 1188) })
    {
        rig.view->setBounds (size);

        for (const auto& [container, view] : cases)
        {
            ASSERT_NE (container, nullptr);
            SCOPED_TRACE (container->getName().toStdString() + " at " + size.toString().toStdString());
            // The placeholder stays hidden; the real view is a direct child of the main view, with
            // the placeholder's bounds and its colour.
            EXPECT_FALSE (container->isVisible());
            EXPECT_EQ (view->getParentComponent(), rig.view.get());
            EXPECT_EQ (view->getBoundsInParent(), container->getBoundsInParent());
            EXPECT_EQ (container->colour, juce::Colour (0xff325981));
            EXPECT_EQ (test::drawnWaveformColour (*view), juce::Colour (0xff325981));
        }
    }

    // A higher child index is painted later, so the About layer draws over the waveform views.
    EXPECT_GT (rig.view->getIndexOfChildComponent (w.aboutScreen),
               rig.view->getIndexOfChildComponent (&rig.processor.recordingThumbnails[1]))
        << "the About layer covers the views";
}

TEST (MainView, aPopupClickOpensTheMidiLearnMenuOnParameterButtonsAndClicksTheOthers)
{
    test::MainViewRig rig;
    auto& view = rig.makeClickCountingView();
    zan::test::UserInput input (view, { 0, 0, 840, 594 });

    // "click" is listed by hand because its parameter comes from a child group rather than from
    // buttonBindings, as the bindings test checks.
    juce::StringArray learning { "click" }, clicking { "bpmSync", "bpmMult2", "bpmDiv2", "addTag", "deleteTag",
                                                       "playLoad", "selectOutputFolder", "openOutputFolder",
                                                       "saveAsDefault", "settings", "about" };

    for (const auto& binding : MainComponent::buttonBindings())
        if (binding.midiLearn)
            learning.add (binding.name);

    // 50 is "click" plus the 49 bindings marked for MIDI learn.
    ASSERT_EQ (learning.size(), 50);

    for (const auto& name : learning)
    {
        SCOPED_TRACE (name.toStdString());
        auto* button = view.findWidget<zan::SVGButton> (name);
        ASSERT_NE (button, nullptr);
        // The button is made visible so the simulated click reaches it.
        button->setVisible (true);
        view.clicked.clear();
        input.click (*button, button->getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (openMenus(), 1) << "the menu opened";
        // Opening the learn menu must not also fire the button's click.
        EXPECT_TRUE (view.clicked.isEmpty());
        // Menus are closed before the next button so that the count covers only that button's
        // menu.
        closeMenus();
    }

    for (const auto& name : clicking)
    {
        SCOPED_TRACE (name.toStdString());
        auto* button = view.findWidget<zan::SVGButton> (name);
        ASSERT_NE (button, nullptr);
        view.clicked.clear();
        // On these buttons a right click acts as an ordinary click: no menu opens and exactly this
        // name is recorded.
        input.click (*button, button->getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (openMenus(), 0);
        EXPECT_EQ (view.clicked, juce::StringArray (name));
    }
}

TEST (MainView, theMidiLearnBindingsReachTheRightParameters)
{
    test::MainViewRig rig;
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    // Every binding, learnable or not, must resolve to the same button by parameter index and by
    // name.
    for (const auto& binding : MainComponent::buttonBindings())
    {
        SCOPED_TRACE (binding.name);
        auto* button = w.buttonFor (binding.paramIndex);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button, rig.view->findButton (binding.name));
        EXPECT_EQ (button->isMidiLearnBound(), binding.midiLearn);

        if (binding.midiLearn)
        {
            EXPECT_EQ (button->param, rig.processor.getParam (binding.paramIndex));
            EXPECT_EQ (button->group, &rig.processor);
            // Learnable buttons switch their parameter between false and true.
            EXPECT_EQ (button->minValue, juce::var (false));
            EXPECT_EQ (button->maxValue, juce::var (true));
        }
    }

    ASSERT_NE (w.click, nullptr);
    EXPECT_EQ (w.click->param, rig.processor.childGroups[P::clickIndex]->getParam (0)) << "the click's mute";
    EXPECT_EQ (w.click->group, &rig.processor);
}

TEST (MainView, inTheProgramStartModeAndTempoSyncStayHidden)
{
    for (const auto where : { P::Deployment::plugin, P::Deployment::program })
    {
        test::MainViewRig rig (where);
        rig.makeView();
        const auto& w = rig.view->getWidgets();
        // The ticks let the periodic update apply visibility; the start mode keeps its three items
        // even while hidden.
        rig.ticks (3);
        const bool shown = where == P::Deployment::plugin;
        ASSERT_NE (w.startMode, nullptr);
        EXPECT_EQ (w.startMode->isVisible(), shown);
        EXPECT_EQ (w.startMode->getNumItems(), 3);
        ASSERT_NE (w.buttonFor (P::bpmSyncIndex), nullptr);
        EXPECT_EQ (w.buttonFor (P::bpmSyncIndex)->isVisible(), shown);
    }
}

TEST (MainView, constructionRaisesTheFlagsTheFirstTickShows)
{
    test::MainViewRig rig;

    // The flags are cleared first, so finding them set afterwards proves that construction raised
    // them.
    for (auto* flag : { &rig.processor.playingChanged, &rig.processor.playerFileChanged,
                        &rig.processor.outputFileChanged, &rig.processor.autoLoadChanged })
        flag->store (false);

    rig.makeView();

    for (auto* flag : { &rig.processor.playingChanged, &rig.processor.playerFileChanged,
                        &rig.processor.outputFileChanged, &rig.processor.autoLoadChanged })
        EXPECT_TRUE (flag->load());
}

TEST (MainView, theTempoWidgetsFollowTheirSwitch)
{
    test::MainViewRig rig;
    rig.makeView();
    const auto& w = rig.view->getWidgets();

    for (const bool enabled : { false, true })
    {
        // Both states are applied in turn, and the time signature boxes owned by the settings
        // component must follow as well.
        rig.view->setTempoWidgetsEnabled (enabled);

        for (auto* widget : std::initializer_list<juce::Component*> { w.bpm, w.bpmMult2, w.bpmDiv2,
                                                                      &rig.processor.settingsComponent.getTimeSigNumComboBox(),
                                                                      &rig.processor.settingsComponent.getTimeSigDenComboBox() })
        {
            ASSERT_NE (widget, nullptr);
            EXPECT_EQ (widget->isEnabled(), enabled) << widget->getName();
        }
    }
}

//==============================================================================
// Skins that lack parts, or are no skin at all.

struct DamagedSkin
{
    // Names the case for test names and for PrintTo.
    const char* what;
    // Turns the compiled skin text into the damaged text the view is built from.
    std::function<juce::String (juce::String)> damage;
    /** A widget the damage removes, which the view then lacks. */
    const char* lost;
    /** Whether anything of the skin is left. */
    bool widgetsLeft = true;
};

// Lets the test framework print a parameter by its name instead of its raw bytes.
void PrintTo (const DamagedSkin& skin, std::ostream* os)
{
    *os << skin.what;
}

class DamagedSkins : public ::testing::TestWithParam<DamagedSkin>
{
};

TEST_P (DamagedSkins, theRestOfTheViewWorksAndGoesCleanly)
{
    const auto& skin = GetParam();
    test::MainViewRig rig;
    rig.makeView (skin.damage (MainComponent::compiledSkin()));
    const auto& w = rig.view->getWidgets();

    // An empty name skips this check; the retyped tempo slider still builds a widget called "bpm".
    if (juce::String (skin.lost).isNotEmpty())
    {
        EXPECT_EQ (rig.view->findWidget<juce::Component> (skin.lost), nullptr);
    }

    // Many ticks run the update loop against the missing widgets.
    rig.ticks (100);

    // Only the garbage and empty skins leave no widgets at all, so recMute is absent exactly for
    // them.
    EXPECT_EQ (w.buttonFor (P::recMuteIndex) != nullptr, skin.widgetsLeft) << "the other widgets are there";

    if (auto* recMute = w.buttonFor (P::recMuteIndex))
    {
        // A host-side parameter change needs one tick to reach the toggle.
        rig.hostSets ("recMute", 1.0f);
        rig.ticks (1);
        EXPECT_TRUE (recMute->getToggleState()) << "the other widgets follow the engine";
    }

    // Destroying the view must detach every view the rig lists, including the ones owned by the
    // processor.
    rig.view.reset();

    for (auto* view : rig.views())
        EXPECT_EQ (view->getParentComponent(), nullptr);
}

const DamagedSkin damagedSkins[] {
    { "noPlayButton", [] (auto s) { return test::skinWithout (s, "play_x3B_toggle"); }, "play" },
    { "tempoSliderTypedAsToggle", [] (auto s) { return s.replace ("\"bpm_x3B_slider\"", "\"bpm_x3B_toggle\""); }, "" },
    { "noPlayerPlaceholder", [] (auto s) { return test::skinWithout (s, "playBuffer_x3B_container_x3B_color:_x23_325981"); },
      "playBuffer" },
    { "noTagBox", [] (auto s) { return test::skinWithout (s, "tag_x3B_combobox"); }, "tag" },
    { "noAboutLayer", [] (auto s) { return test::skinWithout (s, "AboutScreen_x3B_layer"); }, "AboutScreen" },
    { "garbage", [] (auto) { return juce::String ("<svg <<< not a skin"); }, "play", false },
    { "empty", [] (auto) { return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"); }, "play", false },
};

// Test names come from what, so each name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (MainView, DamagedSkins, ::testing::ValuesIn (damagedSkins),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST (MainView, aTempoSliderOfAnotherTypeIsLeftAlone)
{
    test::MainViewRig rig;
    // When the tempo slider is typed as a toggle, a button named "bpm" is built but not bound as
    // the tempo widget.
    rig.makeView (MainComponent::compiledSkin().replace ("\"bpm_x3B_slider\"", "\"bpm_x3B_toggle\""));
    EXPECT_EQ (rig.view->getWidgets().bpm, nullptr);
    EXPECT_NE (rig.view->findWidget<zan::SVGButton> ("bpm"), nullptr) << "built, but not bound";
    // Disabling the tempo widgets goes only through the bound pointer, so the unbound button stays
    // enabled.
    rig.view->setTempoWidgetsEnabled (false);
    EXPECT_TRUE (rig.view->findWidget<zan::SVGButton> ("bpm")->isEnabled());
}

} // namespace
} // namespace tessaroon
