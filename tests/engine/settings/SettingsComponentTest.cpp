// The settings page: what its widgets write, what its refresh shows (in dB and milliseconds), its
// choosers with confirm and cancel, its default buttons, typed text, layout and look, and that it
// never waits for the processor's locks.

#include "DialogTestSupport.h"

#include "engine/processor/MyPluginProcessor.h"
#include "engine/settings/SettingsComponent.h"

#include <PeerEvents.h>
#include <TestSupport.h>

#include <cmath>
#include <stdexcept>
#include <thread>

using namespace tessaroon;
using namespace tessaroon::test;
using P = MyPluginProcessor;
namespace ChangeSource = PluginParameters::ChangeSource;

namespace
{
    //==============================================================================
    // Finding the page's widgets as a user sees them: by their texts and ranges.

    template <typename T, typename Match>
    T& findChild (juce::Component& parent, Match match, const char* what)
    {
        // Looks only at direct children of parent, in child order, and returns the first of type T
        // that matches; a missing widget throws, so the test fails with the widget's description
        // instead of touching a null reference.
        for (auto* c : parent.getChildren())
            if (auto* t = dynamic_cast<T*> (c); t != nullptr && match (*t))
                return *t;

        throw std::runtime_error (std::string ("no widget: ") + what);
    }

    juce::ComboBox& comboWithItem (juce::Component& page, const juce::String& item)
    {
        // A list is known by any one of its item texts, such as "Auto" for the input list or "8
        // bits" for the bit depth list; the first list holding that text wins.
        return findChild<juce::ComboBox> (
            page,
            [&] (juce::ComboBox& c)
            {
                for (int i = 0; i < c.getNumItems(); ++i)
                    if (c.getItemText (i) == item)
                        return true;
                return false;
            },
            item.toRawUTF8());
    }

    juce::Slider& sliderWithRange (juce::Component& page, double minimum, double maximum)
    {
        // Sliders are told apart only by their exact minimum and maximum, so each range used here
        // must belong to one slider alone.
        return findChild<juce::Slider> (
            page, [&] (juce::Slider& s) { return s.getMinimum() == minimum && s.getMaximum() == maximum; }, "slider");
    }

    // The ranges are in the units the page shows: decibels for the silence threshold and click
    // gain, milliseconds for the crossfade and kilobytes for the player threshold.
    juce::Slider& silenceSlider (juce::Component& page) { return sliderWithRange (page, -120.0, 0.0); }
    juce::Slider& clickGainSlider (juce::Component& page) { return sliderWithRange (page, -60.0, 6.0); }
    juce::Slider& crossFadeSlider (juce::Component& page) { return sliderWithRange (page, 0.0, 500.0); }
    juce::Slider& savePlayerSlider (juce::Component& page) { return sliderWithRange (page, 0.0, 512000.0); }

    juce::Label& labelStarting (juce::Component& page, const juce::String& start)
    {
        return findChild<juce::Label> (page, [&] (juce::Label& l) { return l.getText().startsWith (start); },
                                       start.toRawUTF8());
    }

    juce::Button& buttonWithText (juce::Component& page, const juce::String& text)
    {
        return findChild<juce::Button> (page, [&] (juce::Button& b) { return b.getButtonText() == text; },
                                        text.toRawUTF8());
    }

    /** The label under the click file's title and the one under the folder's title. */
    juce::Label& labelRightOf (juce::Component& page, const juce::String& title)
    {
        // The value label is the other label on the title's row (same y); if several share that
        // row, the first in child order is taken.
        const auto& titleLabel = labelStarting (page, title);
        return findChild<juce::Label> (
            page, [&] (juce::Label& l) { return &l != &titleLabel && l.getY() == titleLabel.getY(); }, "label");
    }

    juce::Label& clickFileLabel (juce::Component& page) { return labelRightOf (page, "Click Sound:"); }
    juce::Label& folderLabel (juce::Component& page) { return labelRightOf (page, "Drag&Drop Folder:"); }

    //==============================================================================
    /** Choosers that record what they were asked and answer with `answer` (a default File is a
        cancel) once the message loop runs, as the desktop's do. */
    struct ChooserScript
    {
        // What a chooser was asked: its kind, title and start, plus the patterns for files only.
        struct Request
        {
            juce::String kind, title;
            juce::File start;
            juce::String patterns;
        };

        class Dialogs : public FileDialogs
        {
        public:
            explicit Dialogs (ChooserScript& s) : script (s) {}

            void chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                   Callback callback) override
            {
                answer ({ "file", title, start, patterns }, std::move (callback));
            }

            void chooseFolder (const juce::String& title, const juce::File& start, Callback callback) override
            {
                answer ({ "folder", title, start, {} }, std::move (callback));
            }

        private:
            // Records the request at once but answers only from the message loop, with whatever
            // answer holds when the message runs; answered rises after the callback, so a waiter
            // knows the page has handled the answer.
            void answer (Request request, Callback callback)
            {
                script.requests.push_back (std::move (request));
                // The script is captured by reference, so it must outlive every posted answer;
                // clickAndAnswer waits for each one before it returns.
                juce::MessageManager::callAsync ([&s = script, callback]
                                                 {
                                                     callback (s.answer);
                                                     ++s.answered;
                                                 });
            }

            ChooserScript& script;
        };

        ChooserScript()
        {
            // Every chooser the page opens while this object lives is a Dialogs over it; the
            // destructor clears the maker so later tests get the normal choosers again.
            FileDialogs::setMaker ([this] { return std::make_unique<Dialogs> (*this); });
        }

        ~ChooserScript() { FileDialogs::setMaker ({}); }

        /** Clicks the button and waits until its chooser has answered. */
        void clickAndAnswer (juce::Button& button)
        {
            // Counting answers rather than requests makes the wait end only after the page's
            // callback has run, or after 5 seconds.
            const auto before = answered;
            clickNow (button);
            pumpUntil ([&] { return answered > before; }, 5000);
        }

        // Read when each posted answer runs, so it must be set before the click that uses it.
        juce::File answer;
        std::vector<Request> requests;
        int answered = 0;
    };

    /** Counts the parameter changes the host is told of: every write of an automatable one. */
    struct HostNotifications : juce::AudioProcessorListener
    {
        // Registered for its whole life, so only writes made while it exists are counted.
        explicit HostNotifications (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostNotifications() override { processor.removeListener (this); }

        // Each parameter change the processor reports adds one; its other change reports are
        // ignored.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        std::atomic<int> count { 0 };
    };

    /** Runs every message posted so far, the async notifications among them. */
    void flushMessages()
    {
        // The flag is shared so the posted message can still write it if the wait gives up after 5
        // seconds. Because messages run in order, the flag is set only after every earlier
        // message.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; }, 5000);
    }

    /** Sets a parameter's variable as another source would and marks it for the user interface. */
    template <typename T>
    void setElsewhere (PluginParameters::Param& param, T& variable, T value)
    {
        // Writes the variable directly rather than through a widget, then notifies with the
        // program source; the next refresh moves the widgets, not this call.
        variable = value;
        param.notifyValueChanged (false, ChangeSource::program);
    }

    class SettingsPage : public ::testing::Test
    {
    protected:
        SettingsPage()
        {
            // As a view does before it shows the page.
            page.setBounds (0, 0, 500, 520);
            page.setProcessor (&processor);
            page.buildWidgets();
        }

        // The click's parameters live on the processor's click object, so they are reached through
        // click, not through getParam on the processor.
        PluginParameters::Param& param (int index) { return *processor.getParam (index); }
        PluginParameters::Param& clickParam (int index) { return *processor.click->getParam (index); }

        // Declared before page, so the processor exists when the reference to its own settings
        // component is bound; the page lives and dies with the processor.
        MyPluginProcessor processor { true };
        SettingsComponent& page = processor.settingsComponent;
    };

    bool nearlyEqual (double a, double b, double relative)
    {
        // The tolerance scales with b, so an expected 0 demands an exact 0, as the bottom-of-range
        // cases need.
        return std::abs (a - b) <= relative * std::abs (b);
    }
}

//==============================================================================
TEST (SettingsPageWithoutProcessor, showsItsConstructionTextsAndLeavesTheMarksAlone)
{
    MyPluginProcessor processor (true);
    // A page built on its own, never given a processor.
    SettingsComponent page;
    page.setBounds (0, 0, 500, 520);
    processor.getParam (P::bitDepthIndex)->changedForUi = true;

    // Refresh must run without a processor: the labels keep their construction texts, and the
    // processor's mark stays set because this page never read it.
    page.refresh();

    EXPECT_EQ (clickFileLabel (page).getText(), "(default)");
    EXPECT_EQ (folderLabel (page).getText(), "(default temp folder)");
    EXPECT_TRUE (processor.getParam (P::bitDepthIndex)->changedForUi);
    // Without a processor, the input list's second item keeps its construction text.
    EXPECT_EQ (comboWithItem (page, "Auto").getItemText (1), "Left Channel");
}

TEST (SettingsPageOfAProcessor, followsTheProcessorBeforeAnyViewHasShownIt)
{
    // The processor's own page is refreshed without the test calling setProcessor or buildWidgets,
    // and it still shows the marked bit depth and the processor's input names.
    MyPluginProcessor processor (true);
    auto& page = processor.settingsComponent;
    page.setBounds (0, 0, 500, 520);
    processor.bitDepth = 16;
    processor.getParam (P::bitDepthIndex)->changedForUi = true;

    page.refresh();

    EXPECT_EQ (comboWithItem (page, "8 bits").getText(), "16 bits");
    EXPECT_EQ (comboWithItem (page, "Auto").getItemText (1), "Select Left Channel");
}

TEST_F (SettingsPage, hasTheListsAndRangesOfItsSettings)
{
    // Joins each item as text=id, so one string compares both the order and the ids.
    const auto items = [] (juce::ComboBox& c)
    {
        juce::StringArray texts;
        for (int i = 0; i < c.getNumItems(); ++i)
            texts.add (c.getItemText (i) + "=" + juce::String (c.getItemId (i)));
        return texts.joinIntoString (",");
    };

    EXPECT_EQ (items (comboWithItem (page, "8 bits")), "8 bits=1,16 bits=2,24 bits=3,32 bits=4");
    EXPECT_EQ (items (page.getTimeSigNumComboBox()), "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,9=9,10=10,11=11,12=12");
    // Denominator ids count 1 to 5 while the texts are powers of two, so an id is not the value it
    // stands for.
    EXPECT_EQ (items (page.getTimeSigDenComboBox()), "1=1,2=2,4=3,8=4,16=5");

    struct Range { juce::Slider& slider; double step; };
    // All four sliders share the bar style with an editable text box on the left; the step is 0.1
    // for decibels and 1 for milliseconds and kilobytes.
    for (const auto& r : { Range { silenceSlider (page), 0.1 }, Range { clickGainSlider (page), 0.1 },
                           Range { crossFadeSlider (page), 1.0 }, Range { savePlayerSlider (page), 1.0 } })
    {
        EXPECT_EQ (r.slider.getInterval(), r.step);
        EXPECT_EQ (r.slider.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (r.slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_TRUE (r.slider.isTextBoxEditable());
    }
}

TEST_F (SettingsPage, setProcessorListsTheInputModesAndSelectsTheCurrentOneWithoutAWrite)
{
    // Set directly with no mark, so setProcessor has to read the value itself.
    processor.inputMode = 2;
    HostNotifications notifications (processor);

    page.setProcessor (&processor);
    // Lets any asynchronous host notification arrive before the count is checked.
    flushMessages();

    auto& inputs = comboWithItem (page, "Auto");
    ASSERT_EQ (inputs.getNumItems(), 3);
    EXPECT_EQ (inputs.getItemText (1), "Select Left Channel");
    EXPECT_EQ (inputs.getItemText (2), "Select Right Channel");
    // Item ids are the mode plus one: mode 2 selects id 3, the third item.
    EXPECT_EQ (inputs.getSelectedId(), 3);
    // Showing the current mode must not count as a user choice, so there is no write and no host
    // notification.
    EXPECT_EQ (notifications.count, 0);
    EXPECT_EQ (processor.inputMode, 2);
}

TEST_F (SettingsPage, listsWriteTheChosenValue)
{
    struct Case
    {
        const char* list; // an item that identifies the list
        const char* chosen;
        int index;
        int expected;
    };

    // Each list is found by an item that only it holds: "12" for the numerator, "16" for the
    // denominator. The denominator writes 4 and 8, the item's value, not its id 3 or 4.
    const Case cases[] {
        { "8 bits", "16 bits", P::bitDepthIndex, 16 },
        { "8 bits", "32 bits", P::bitDepthIndex, 32 },
        { "12", "3", P::timeSigNumIndex, 3 },
        { "16", "4", P::timeSigDenIndex, 4 },
        { "16", "8", P::timeSigDenIndex, 8 },
        { "Auto", "Select Right Channel", P::inputModeIndex, 2 },
        { "Auto", "Auto", P::inputModeIndex, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        auto& list = comboWithItem (page, c.list);

        // Selects by text with a synchronous notification, so the write has happened before the
        // check.
        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.getItemText (i) == c.chosen)
                list.setSelectedItemIndex (i, juce::sendNotificationSync);

        EXPECT_EQ (static_cast<int> (param (c.index).getValueAsVar()), c.expected);
    }
}

TEST_F (SettingsPage, slidersWriteLinearValuesFromDecibelsMillisecondsAndKilobytes)
{
    struct Case
    {
        const char* name;
        juce::Slider& slider;
        double set;
        std::function<double()> written;
        double expected;
    };

    // Decibels become gain as 10^(dB/20): -50 dB gives 0.0031623, -18 dB gives 0.1258925 and +6 dB
    // gives 1.9952623. The bottom of each range writes exactly 0, and one step above it writes the
    // formula's value, e.g. 10^(-119.9/20) = 1.0115795e-6. Milliseconds are written as seconds (50
    // ms as 0.05), and kilobytes as they are.
    const Case cases[] {
        { "silence -50 dB", silenceSlider (page), -50.0, [&] { return processor.silenceThreshold; }, 0.0031623 },
        // The bottom of a range means exactly 0, just above it the smallest value.
        { "silence -120 dB", silenceSlider (page), -120.0, [&] { return processor.silenceThreshold; }, 0.0 },
        { "silence -119.9 dB", silenceSlider (page), -119.9, [&] { return processor.silenceThreshold; }, 1.0115795e-6 },
        { "silence 0 dB", silenceSlider (page), 0.0, [&] { return processor.silenceThreshold; }, 1.0 },
        { "click -18 dB", clickGainSlider (page), -18.0, [&] { return processor.click->gain; }, 0.1258925 },
        { "click +6 dB", clickGainSlider (page), 6.0, [&] { return processor.click->gain; }, 1.9952623 },
        { "click -60 dB", clickGainSlider (page), -60.0, [&] { return processor.click->gain; }, 0.0 },
        { "click -59.9 dB", clickGainSlider (page), -59.9, [&] { return processor.click->gain; }, 0.0010115795 },
        { "crossfade 50 ms", crossFadeSlider (page), 50.0, [&] { return processor.crossFadeLengthInSec; }, 0.05 },
        { "player 2048 KB", savePlayerSlider (page), 2048.0,
          [&] { return static_cast<double> (processor.savePlayerThreshold); }, 2048.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The synchronous notification makes the page write its value before the check.
        c.slider.setValue (c.set, juce::sendNotificationSync);
        EXPECT_TRUE (nearlyEqual (c.written(), c.expected, 1.0e-5)) << c.written();
    }
}

TEST_F (SettingsPage, refreshShowsMarkedValuesInDecibelsAndMilliseconds)
{
    struct Case
    {
        const char* name;
        std::function<void()> setElsewhere;
        std::function<juce::String()> shown;
        juce::String expected;
    };

    const auto sliderText = [] (juce::Slider& s) { return [&s] { return juce::String (s.getValue(), 1); }; };
    const auto comboText = [] (juce::ComboBox& c) { return [&c] { return c.getText(); }; };

    // Gain is shown as 20*log10 of the value: 0.0031 gives -50.17, shown as "-50.2", and 0 shows
    // as the range's bottom, -120. 0.0504 s is 50.4 ms, but the 1 ms step snaps the slider to 50,
    // shown as "50.0".
    const Case cases[] {
        { "silence 0.0031", [&] { setElsewhere (param (P::silenceThresholdIndex), processor.silenceThreshold, 0.0031); },
          sliderText (silenceSlider (page)), "-50.2" },
        { "silence off", [&] { setElsewhere (param (P::silenceThresholdIndex), processor.silenceThreshold, 0.0); },
          sliderText (silenceSlider (page)), "-120.0" },
        { "click 0.1258925", [&] { setElsewhere (clickParam (Click::gainIndex), processor.click->gain, 0.1258925f); },
          sliderText (clickGainSlider (page)), "-18.0" },
        { "crossfade 0.0504 s",
          [&] { setElsewhere (param (P::crossFadeLengthInSecIndex), processor.crossFadeLengthInSec, 0.0504); },
          sliderText (crossFadeSlider (page)), "50.0" },
        { "player 300 KB",
          [&] { setElsewhere (param (P::savePlayerThresholdIndex), processor.savePlayerThreshold, 300LL); },
          sliderText (savePlayerSlider (page)), "300.0" },
        { "24 bits", [&] { setElsewhere (param (P::bitDepthIndex), processor.bitDepth, 24); },
          comboText (comboWithItem (page, "8 bits")), "24 bits" },
        { "input right", [&] { setElsewhere (param (P::inputModeIndex), processor.inputMode, static_cast<signed char> (2)); },
          comboText (comboWithItem (page, "Auto")), "Select Right Channel" },
        { "crossfade off", [&] { setElsewhere (param (P::crossFadeOnIndex), processor.crossFadeOn, false); },
          [&] { return juce::String (buttonWithText (page, "CrossFade").getToggleState() ? "on" : "off"); }, "off" },
    };

    // The cases run in order, each marking one parameter and refreshing, so each one checks only
    // its own widget.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.setElsewhere();
        page.refresh();
        EXPECT_EQ (c.shown(), c.expected);
    }

    // Unmarked changes are not shown.
    processor.silenceThreshold = 0.5;
    // silenceThreshold was written with no notification, so it has no mark, and the slider keeps
    // the -120 left by the "silence off" case.
    page.refresh();
    EXPECT_EQ (silenceSlider (page).getValue(), -120.0);
}

TEST_F (SettingsPage, refreshWritesNothingBackAndShowsTheSignatureTheEngineWorksWith)
{
    // A signature the engine has not taken over yet (as while running, until the next take).
    processor.timeSigNum = 7;
    processor.timeSigDen = 8;
    // The current signature, the one the engine works with, is still the default 4/4, while the
    // stored one is 7/8.
    ASSERT_EQ (static_cast<int> (processor.currentTimeSigNum), 4);

    // Marks every parameter the page shows, so refresh reads each one.
    for (int index : { P::timeSigNumIndex, P::timeSigDenIndex, P::bitDepthIndex, P::silenceThresholdIndex,
                       P::inputModeIndex, P::crossFadeOnIndex, P::crossFadeLengthInSecIndex, P::savePlayerThresholdIndex })
        param (index).changedForUi = true;

    clickParam (Click::gainIndex).changedForUi = true;
    // Changed after marking; refresh shows it without writing it back.
    processor.bitDepth = 16;
    HostNotifications notifications (processor);

    page.refresh();
    // Lets queued host notifications arrive, so a zero count is not just one still pending.
    flushMessages();

    // The lists show the current 4/4, not the stored 7/8, and the stored values stay as they were.
    EXPECT_EQ (page.getTimeSigNumComboBox().getText(), "4");
    EXPECT_EQ (page.getTimeSigDenComboBox().getText(), "4");
    EXPECT_EQ (processor.timeSigNum, 7);
    EXPECT_EQ (processor.timeSigDen, 8);
    EXPECT_EQ (notifications.count, 0);
    // Refresh clears the marks of what it has shown, on the processor and on the click alike.
    EXPECT_FALSE (param (P::timeSigNumIndex).changedForUi);
    EXPECT_FALSE (clickParam (Click::gainIndex).changedForUi);
}

TEST_F (SettingsPage, fileAndFolderLabelsShowTheLastPartOfThePath)
{
    struct Case
    {
        bool clickFile;
        const char* value;
        const char* shown;
    };

    // Only the last path part is shown: a trailing separator is dropped first, text with no
    // separator is shown as it is, and an empty value shows the default text.
    const Case cases[] {
        { true, "/a/b/c.wav", "c.wav" },
        { true, "", "(default)" },
        { false, "/x/y/Loops", "Loops" },
        { false, "/x/y/Loops/", "Loops" },
        { false, "not a path", "not a path" },
        { false, "", "(default temp folder)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        if (c.clickFile)
            clickParam (Click::fileNameIndex).setValueFromVar (c.value, nullptr, false, ChangeSource::program);
        else
            param (P::dragAndDropFolderIndex).setValueFromVar (c.value, nullptr, false, ChangeSource::program);

        // Both marks are set each time, so refresh reads both labels whichever value was written.
        clickParam (Click::fileNameIndex).changedForUi = true;
        param (P::dragAndDropFolderIndex).changedForUi = true;
        page.refresh();

        EXPECT_EQ ((c.clickFile ? clickFileLabel (page) : folderLabel (page)).getText(), c.shown);
    }
}

TEST_F (SettingsPage, choosersSetWhatIsChosenAndACancelChangesNothing)
{
    ChooserScript script;
    const auto sound = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Clicks/wood.wav");
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Drops");
    // The folder has to exist, because the folder chooser starts in the chosen folder only when it
    // does.
    ASSERT_TRUE (folder.createDirectory());

    // Set from the program and then unmarked, so any mark seen later comes from a chooser.
    clickParam (Click::fileNameIndex).setValueFromVar ("/keep/this.wav", nullptr, false, ChangeSource::program);
    param (P::dragAndDropFolderIndex).setValueFromVar ("/keep/folder", nullptr, false, ChangeSource::program);
    clickParam (Click::fileNameIndex).changedForUi = false;
    param (P::dragAndDropFolderIndex).changedForUi = false;

    // Cancelled: nothing changes, nothing is marked.
    script.answer = juce::File();
    script.clickAndAnswer (buttonWithText (page, "Load Click Sound"));
    // Both choosers answer with a default File, which the page treats as a cancel.
    script.clickAndAnswer (buttonWithText (page, "Set DragAndDrop Folder"));
    EXPECT_EQ (processor.click->fileName, "/keep/this.wav");
    EXPECT_EQ (processor.dragAndDropFolder, "/keep/folder");
    EXPECT_FALSE (clickParam (Click::fileNameIndex).changedForUi);
    EXPECT_FALSE (param (P::dragAndDropFolderIndex).changedForUi);

    // Both requests are recorded even though they were cancelled, each with the title, start and
    // patterns the page asked for.
    ASSERT_EQ (script.requests.size(), 2u);
    EXPECT_EQ (script.requests[0].kind, "file");
    EXPECT_EQ (script.requests[0].title, "Please select an audio file...");
    EXPECT_EQ (script.requests[0].start, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (script.requests[0].patterns, "*.wav;*.mp3;*.flac;*.aiff;*.ogg");
    EXPECT_EQ (script.requests[1].kind, "folder");
    EXPECT_EQ (script.requests[1].title, "Please enter a folder...");
    // The folder in effect is gone: the chooser starts at home.
    EXPECT_EQ (script.requests[1].start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    // Confirmed: the full paths are set and the labels follow at the next refresh.
    script.answer = sound;
    script.clickAndAnswer (buttonWithText (page, "Load Click Sound"));
    script.answer = folder;
    script.clickAndAnswer (buttonWithText (page, "Set DragAndDrop Folder"));
    // The page writes the full paths, while the labels show only their last part.
    EXPECT_EQ (processor.click->fileName, sound.getFullPathName());
    EXPECT_EQ (processor.dragAndDropFolder, folder.getFullPathName());

    page.refresh();
    EXPECT_EQ (clickFileLabel (page).getText(), "wood.wav");
    EXPECT_EQ (folderLabel (page).getText(), "Drops");

    // The folder chooser now starts in the chosen folder.
    script.answer = juce::File();
    // Another cancel: this time the request starts in the chosen folder, which now exists, and the
    // folder stays as it was chosen.
    script.clickAndAnswer (buttonWithText (page, "Set DragAndDrop Folder"));
    EXPECT_EQ (script.requests.back().start, folder);
    EXPECT_EQ (processor.dragAndDropFolder, folder.getFullPathName());
}

TEST_F (SettingsPage, defaultButtonsReturnToTheBuiltInClickAndTheTempFolder)
{
    processor.prepareToPlay (48000.0, 256);
    auto& click = *processor.click;
    const auto loadedLength = [&]
    {
        // Waits up to 10 s for the processor's jobs to go idle and the click to stop loading; the
        // render then takes the loaded sound in, so getSampleLength reports the new sound.
        EXPECT_TRUE (pumpUntil ([&] { return processor.jobsIdle() && ! click.loading; }, 10000));
        juce::AudioBuffer<float> block (2, 16);
        click.render (block); // takes the loaded sound in, as the audio thread does
        return click.getSampleLength();
    };

    const int builtInLength = loadedLength();
    ASSERT_GT (builtInLength, 0);

    // A sound chosen from a file: its load puts the file's bytes into the state.
    const auto sound = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tick.wav");
    {
        // A 4800-frame mono file, 0.1 s at 48 kHz, whose length tells it apart from the built-in
        // sound.
        juce::AudioBuffer<float> audio (1, 4800);
        audio.clear();
        audio.setSample (0, 0, 0.5f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (sound.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    struct Case
    {
        const char* name;
        juce::String fileName; // the carried sound is the file's in both
    };

    // The second case blanks the file name under the content lock, leaving only the carried
    // content, to show that the default button clears the content as well.
    for (const auto& c : { Case { "chosen file", sound.getFullPathName() }, Case { "carried sound only", {} } })
    {
        SCOPED_TRACE (c.name);
        clickParam (Click::fileNameIndex).setValueFromVar (sound.getFullPathName(), nullptr, false, ChangeSource::userInterface);
        ASSERT_EQ (loadedLength(), 4800);
        // Loading the file has put its bytes into the content parameter as a non-empty string.
        const auto carried = clickParam (Click::fileContentIndex).getValueAsVar().toString();
        ASSERT_TRUE (carried.isNotEmpty());

        if (c.fileName.isEmpty())
        {
            const juce::ScopedLock sl (click.contentLock);
            click.fileName = {};
        }

        param (P::dragAndDropFolderIndex).setValueFromVar ("/some/folder", nullptr, false, ChangeSource::userInterface);

        // Both buttons are handled before clickNow returns, so the checks below only wait for the
        // load.
        clickNow (buttonWithText (page, "Default Click Sound"));
        clickNow (buttonWithText (page, "Default DragAndDrop Folder (Temp)"));

        // The built-in length is back, the name and the carried content are emptied, and the
        // folder is empty.
        EXPECT_EQ (loadedLength(), builtInLength);
        EXPECT_EQ (clickParam (Click::fileNameIndex).getValueAsVar().toString(), "");
        EXPECT_EQ (clickParam (Click::fileContentIndex).getValueAsVar().toString(), "");
        EXPECT_EQ (processor.dragAndDropFolder, "");

        page.refresh();
        EXPECT_EQ (clickFileLabel (page).getText(), "(default)");
        EXPECT_EQ (folderLabel (page).getText(), "(default temp folder)");
    }
}

TEST_F (SettingsPage, defaultClickSoundClearsTheSoundUnderTheClicksContentLock)
{
    // Content that the default button has to clear.
    processor.click->fileContent = "AAAA";
    std::atomic<bool> held { false }, released { false };

    std::thread holder ([&]
                        {
                            const juce::ScopedLock sl (processor.click->contentLock);
                            held = true;
                            // A new event that nothing signals, so this waits the full 300 ms
                            // while holding the lock.
                            juce::WaitableEvent().wait (300); // how long the lock is held
                            released = true;
                        });

    // Spins until the holder owns the lock, so the click below finds it taken.
    while (! held)
        std::this_thread::yield();

    clickNow (buttonWithText (page, "Default Click Sound"));
    // The clear had to wait for the holder.
    EXPECT_TRUE (released);
    holder.join();
    EXPECT_EQ (processor.click->fileContent, "");
}

TEST_F (SettingsPage, typedTextWithoutANumberChangesNothingAndTheValueTextReturns)
{
    // The page is shown in the processor's dialog inside a host window, so its slider text box can
    // open an editor and take key presses.
    DialogHostWindow window (processor.dialog);
    processor.dialog.setContent (&page, "Ok", "Cancel");
    processor.dialog.showDialog (500, 520, true, false, false, false);
    ASSERT_TRUE (pumpUntil ([&] { return window.showsDialog() && page.isShowing(); }, 5000));

    auto& slider = silenceSlider (page);
    slider.setValue (-50.0, juce::sendNotificationSync);
    // The slider's text box is its Label child, and the first one found is used.
    auto& textBox = findChild<juce::Label> (slider, [] (juce::Label&) { return true; }, "text box");

    // Types text as a user would: opens the editor, replaces its text, presses return and waits
    // until the editor closes, which is when the slider takes the text.
    const auto type = [&] (const juce::String& text)
    {
        textBox.showEditor();
        auto* editor = textBox.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        PeerEvents::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        pumpUntil ([&] { return textBox.getCurrentTextEditor() == nullptr; }, 5000);
    };

    HostNotifications notifications (processor);

    // Texts that do not start with a number leave the slider at -50 and bring its value text back.
    for (const char* text : { "abc", "", "-", "dB" })
    {
        SCOPED_TRACE (text);
        type (text);
        EXPECT_EQ (slider.getValue(), -50.0);
        EXPECT_EQ (textBox.getText(), "-50.0");
    }

    EXPECT_EQ (notifications.count, 0);
    // The -50 dB written before the loop, 0.0031623, is still in effect.
    EXPECT_TRUE (nearlyEqual (processor.silenceThreshold, 0.0031623, 1.0e-5));

    type ("-30");
    // -30 dB is 10^(-1.5) = 0.0316228.
    EXPECT_TRUE (nearlyEqual (processor.silenceThreshold, 0.0316228, 1.0e-5)) << processor.silenceThreshold;

    processor.dialog.closeDialog();
}

TEST (TypedValueSlider, takesTheNumberTheTextStartsWithElseKeepsItsValue)
{
    // A slider made on its own, with no page or processor.
    TypedValueSlider slider ("slider");
    slider.setRange (-100.0, 100.0, 0.1);
    slider.setValue (42.0, juce::dontSendNotification);
    slider.setTextValueSuffix (" dB");

    struct Case
    {
        const char* text;
        double value;
    };

    // A number at the start is taken, after any leading spaces and with its sign, and whatever
    // follows is ignored, so "12abc" gives 12. Text that does not start with a number, "-" or "."
    // alone included, returns the current 42.
    for (const auto& c : { Case { "12.5", 12.5 }, Case { "+3", 3.0 }, Case { "  -7 ", -7.0 }, Case { "5 dB", 5.0 },
                           Case { "12abc", 12.0 }, Case { "abc", 42.0 }, Case { "", 42.0 }, Case { "-", 42.0 },
                           Case { ".", 42.0 }, Case { "abc12", 42.0 }, Case { " dB", 42.0 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (slider.getValueFromText (c.text), c.value);
    }
}

TEST_F (SettingsPage, layoutIsProportionalWithTwoLabelsOfTwoLines)
{
    // At 500 x 520 these bounds are exact; at twice the size they are close to twice as large but
    // not exactly, as y 18 becomes 35 while height 23 becomes 46.
    EXPECT_EQ (comboWithItem (page, "Auto").getBounds(), juce::Rectangle<int> (219, 18, 218, 23));
    // The two-line labels are 42 high, against 23 for single-line widgets at this size.
    EXPECT_EQ (labelStarting (page, "Save Player Audio").getBounds(), juce::Rectangle<int> (9, 216, 296, 42));
    EXPECT_EQ (labelStarting (page, "(Click Stop").getBounds(), juce::Rectangle<int> (55, 43, 389, 42));
    EXPECT_EQ (buttonWithText (page, "CrossFade").getBounds(), juce::Rectangle<int> (64, 337, 128, 23));
    EXPECT_EQ (page.getTimeSigDenComboBox().getBounds(), juce::Rectangle<int> (331, 79, 100, 23));

    page.setBounds (0, 0, 1000, 1040);
    EXPECT_EQ (comboWithItem (page, "Auto").getBounds(), juce::Rectangle<int> (438, 35, 435, 46));
    // The two-line label's height doubles too, from 42 to 84.
    EXPECT_EQ (labelStarting (page, "Save Player Audio").getHeight(), 84);
}

TEST_F (SettingsPage, paintsBlackWithThePluginLook)
{
    // The page and its children share the processor's look-and-feel object.
    EXPECT_EQ (&page.getLookAndFeel(), &processor.lookAndFeel);
    EXPECT_EQ (&comboWithItem (page, "Auto").getLookAndFeel(), &processor.lookAndFeel);

    setElsewhere (param (P::silenceThresholdIndex), processor.silenceThreshold, 0.0031);
    page.refresh();
    // The snapshot is saved for inspection; the checks look only at two corners, which must be
    // opaque black.
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    saveSnapshot (image, "SettingsPage");

    EXPECT_EQ (argbAt (image, 2, 2), 0xff000000u);
    EXPECT_EQ (argbAt (image, 499, 519), 0xff000000u);
}

TEST_F (SettingsPage, neverWaitsForTheProcessorsLocks)
{
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> held { false };
    juce::WaitableEvent done;

    std::thread holder ([&]
                        {
                            // Holds the engine lock and the audio callback lock together until
                            // signalled, or for at most one second.
                            const juce::ScopedLock engine (processor.lock);
                            const juce::ScopedLock audio (processor.getCallbackLock());
                            held = true;
                            done.wait (1000);
                        });

    while (! held)
        std::this_thread::yield();

    // Times every page action below: a refresh with marks, slider and list writes, both default
    // buttons and a second refresh.
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int index : { P::timeSigNumIndex, P::bitDepthIndex, P::silenceThresholdIndex, P::inputModeIndex })
        param (index).changedForUi = true;

    page.refresh();
    silenceSlider (page).setValue (-40.0, juce::sendNotificationSync);
    clickGainSlider (page).setValue (-12.0, juce::sendNotificationSync);
    crossFadeSlider (page).setValue (20.0, juce::sendNotificationSync);
    // Id 2 in the bit depth list is 16 bits.
    comboWithItem (page, "8 bits").setSelectedId (2, juce::sendNotificationSync);
    comboWithItem (page, "Auto").setSelectedId (2, juce::sendNotificationSync);
    page.buttonClicked (&buttonWithText (page, "Default Click Sound"));
    page.buttonClicked (&buttonWithText (page, "Default DragAndDrop Folder (Temp)"));
    page.refresh();

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    done.signal();
    holder.join();

    // Far below the second the locks are held, with room for a loaded machine.
    EXPECT_LT (elapsed, 500.0);
    // The bit depth written while both locks were held has still reached the processor.
    EXPECT_EQ (processor.bitDepth, 16);
}
