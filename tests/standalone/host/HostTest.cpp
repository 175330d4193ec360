// The Host's parameter tree, its graph and its buses, the plug-in in program mode, and MIDI learn
// on the Host as the root of the tree.

#include "host/HostRig.h"

#include "LoopFixtures.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <set>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::Host;
using Graph = juce::AudioProcessorGraph;

// Checks the Host's own window parameters and that it holds exactly one child group, the plug-in,
// which reports to it. Its parameter count equals the plug-in's automatable count.
TEST (HostTree, windowParametersAndThePluginAsChildGroup)
{
    Host host (programPlugin());
    auto& plugin = host.getPlugin();

    EXPECT_EQ (host.getName(), "TessaroonStandalone");
    EXPECT_EQ (host.windowX, 16383);
    EXPECT_EQ (host.windowY, 16383);
    EXPECT_EQ (host.windowWidth, 840);
    EXPECT_EQ (host.windowHeight, 634);
    ASSERT_EQ (host.childGroups.size(), 1);
    EXPECT_EQ (host.childGroups[Host::pluginIndex], &plugin);
    EXPECT_EQ (plugin.processor, &host) << "the plug-in's changes run through the Host";
    EXPECT_EQ (host.getNumParameters(), plugin.numAutomatable) << "the window parameters are not automatable";

    // The window settings keep the window parameters, and only the Host's own at its level.
    host.windowX = -120;
    host.windowWidth = 900;
    juce::XmlElement root ("TessaroonStandalone");
    // With the third argument false no child element is written, as the zero child count below
    // confirms; the state test below passes true and gets a "Tessaroon" element for the plug-in.
    host.saveToXml (&root, false, false, PluginParameters::XmlMode::state);
    EXPECT_EQ (root.getIntAttribute ("windowX"), -120);
    EXPECT_EQ (root.getIntAttribute ("windowWidth"), 900);
    // windowY still holds its starting value here, so leaving its attribute out shows that only
    // changed values are saved.
    EXPECT_FALSE (root.hasAttribute ("windowY")) << "defaults are not written";
    EXPECT_EQ (root.getNumChildElements(), 0) << "the plug-in's tree is not part of them";
}

// Two default files disagree on recBars (3 against 5), so a read of the wrong folder shows up as 5
// instead of 3.
TEST (HostTree, loadsTheProgramsDefaultSettingsButNeverSyncsToAHostTempo)
{
    // The plug-in's settings folder holds other defaults: the program reads its own.
    const auto programDefaults = MyPluginProcessor::settingsFolder (MyPluginProcessor::Deployment::program);
    ASSERT_EQ (programDefaults, documents ("Tessaroon/Standalone"));
    ASSERT_TRUE (programDefaults.createDirectory());
    ASSERT_TRUE (programDefaults.getChildFile ("DefaultSettings.xml")
                     .replaceWithText (R"(<Tessaroon recBars="3" bpmSync="1" bpm="100"/>)"));
    // This folder gets only recBars="5": the plug-in must not read it when it runs as the program.
    ASSERT_TRUE (MyPluginProcessor::settingsFolder().createDirectory());
    ASSERT_TRUE (MyPluginProcessor::settingsFolder().getChildFile ("DefaultSettings.xml")
                     .replaceWithText (R"(<Tessaroon recBars="5"/>)"));

    Host host (programPlugin());
    auto& plugin = host.getPlugin();

    EXPECT_EQ (plugin.recBars, 3);
    EXPECT_EQ (plugin.bpm, 100.0);
    // The program's file sets bpmSync="1", yet the flag stays false: the bpm of 100 is taken, the
    // sync is not.
    EXPECT_FALSE (plugin.bpmSync);
}

TEST (HostTree, theSettingsPageKnowsThePluginOnceItsParametersExist)
{
    CapturingLogger log;
    Host host (programPlugin());
    auto& page = host.getPlugin().settingsComponent;

    // The page builds its widgets when it is first shown, as an editor does.
    page.buildWidgets();
    // The captured log is searched for the framework's "out of bounds" text, which would show the
    // page read the plug-in's parameters before they existed.
    EXPECT_FALSE (log.messages.joinIntoString ("\n").contains ("out of bounds")) << log.messages.joinIntoString ("\n");
    // The input list is the page's only list offering the input modes.
    const juce::ComboBox* inputList = nullptr;
    for (auto* child : page.getChildren())
        if (auto* list = dynamic_cast<juce::ComboBox*> (child); list != nullptr && list->getItemText (1) == "Select Left Channel")
            inputList = list;

    ASSERT_NE (inputList, nullptr) << "the page's input list was filled from the plug-in";
    // JUCE combo box IDs start at 1 because 0 means nothing is selected, so input mode 0 shows as
    // ID 1.
    EXPECT_EQ (inputList->getSelectedId(), host.getPlugin().inputMode + 1);
}

TEST (HostTree, thePlayersAudioIsNotPartOfTheProgramsState)
{
    Host host (programPlugin());
    auto& plugin = host.getPlugin();
    plugin.playerFileName = "/somewhere/loop.wav";

    juce::XmlElement root ("TessaroonStandalone");
    // In state mode the player's file is left out of the plug-in's element, both its name and its
    // content.
    host.saveToXml (&root, false, true, PluginParameters::XmlMode::state);
    const auto* pluginElement = root.getChildByName ("Tessaroon");
    ASSERT_NE (pluginElement, nullptr);
    EXPECT_FALSE (pluginElement->hasAttribute ("playerFileName"));
    EXPECT_FALSE (pluginElement->hasAttribute ("playerFileContent"));

    juce::XmlElement preset ("TessaroonStandalone");
    // Preset mode is what the default settings use, and it keeps the file name.
    host.saveToXml (&preset, false, true, PluginParameters::XmlMode::preset);
    EXPECT_EQ (preset.getChildByName ("Tessaroon")->getStringAttribute ("playerFileName"), "/somewhere/loop.wav")
        << "the default settings still carry it";
}

TEST (ProgramMode, choosesTheSettingsFolderAndTheEditorSizeRange)
{
    using P = MyPluginProcessor;

    struct Case
    {
        P::Deployment where;
        const char* folder;
        double maxSize;
    };

    // The editor's size ceiling and the presets folder both follow the deployment: 2147483647 for
    // the plug-in, 32767 for the program.
    for (const auto& c : { Case { P::Deployment::plugin, "Tessaroon/Plugin", 2147483647.0 },
                           Case { P::Deployment::program, "Tessaroon/Standalone", 32767.0 } })
    {
        P plugin (true, c.where);
        EXPECT_EQ (plugin.runsInProgram(), c.where == P::Deployment::program);
        EXPECT_EQ (plugin.presets.getFolder(), documents (c.folder));
        EXPECT_EQ (plugin.getParam (P::lastUIWidthIndex)->getMax(), c.maxSize);
        EXPECT_EQ (plugin.getParam (P::lastUIHeightIndex)->getMax(), c.maxSize);
    }
}

TEST (HostGraph, wiresMidiAndStereoAudioThroughThePlugin)
{
    Host host (programPlugin());
    auto& graph = host.getGraph();

    // Collects the node IDs in a set, so the check ignores the order in which the graph lists its
    // nodes.
    std::set<juce::uint32> ids;
    for (auto* node : graph.getNodes())
        ids.insert (node->nodeID.uid);

    EXPECT_EQ (ids, (std::set<juce::uint32> { 1, 2, 3, 4 }));
    EXPECT_EQ (graph.getNodeForId (Host::pluginNode)->getProcessor(), &host.getPlugin());

    const std::vector<Graph::Connection> expected {
        { { Host::midiInputNode, Graph::midiChannelIndex }, { Host::pluginNode, Graph::midiChannelIndex } },
        { { Host::audioInputNode, 0 }, { Host::pluginNode, 0 } },
        { { Host::audioInputNode, 1 }, { Host::pluginNode, 1 } },
        { { Host::pluginNode, 0 }, { Host::audioOutputNode, 0 } },
        { { Host::pluginNode, 1 }, { Host::audioOutputNode, 1 } },
    };
    // Both lists are sorted with Connection's own ordering, so only the set of connections is
    // compared, not the order the graph keeps.
    auto connections = graph.getConnections();
    std::sort (connections.begin(), connections.end());
    auto sortedExpected = expected;
    std::sort (sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ (connections, sortedExpected);
}

TEST (HostGraph, acceptsOnlyStereoInAndOut)
{
    Host host (programPlugin());
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (host.checkBusesLayoutSupported (host.getBusesLayout()));

    // One input bus and one output bus; a mono bus on either side is refused.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (mono);
    layout.outputBuses.add (stereo);
    EXPECT_FALSE (host.checkBusesLayoutSupported (layout)) << "a one-channel input";

    layout.inputBuses.getReference (0) = stereo;
    layout.outputBuses.getReference (0) = mono;
    EXPECT_FALSE (host.checkBusesLayoutSupported (layout)) << "a one-channel output";
}

TEST (HostGraph, passesTheInputThroughThePluginToTheOutput)
{
    HostRig rig;
    rig.plugin.startButton = false;
    // The first block is thrown away. The second one's sample i must equal the rig's input at 256
    // + i on the same channel, so the audio passes through unchanged and on time.
    rig.driver.runBlock();
    const auto& out = rig.driver.runBlock();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), HostRig::input (256 + i, ch)) << "channel " << ch << " sample " << i;
}

TEST (HostMidi, aLearnedControllerActsThroughTheHostsBlock)
{
    HostRig rig;
    auto& plugin = rig.plugin;
    plugin.startButton = false;
    ASSERT_FALSE (plugin.recMute);

    // The learned control is bound to recMute; 7 is the controller number the event below uses.
    plugin.addMidiControl (new PluginParameters::MidiControl (plugin.getParam (MyPluginProcessor::recMuteIndex), false,
                                                              true, false, false, 7, 0));
    // The hook adds controller 7 at value 127 on MIDI channel 1, at sample 10, just before the
    // block runs, so the Host's block must deliver it to the plug-in.
    rig.driver.beforeBlock = [&] { rig.driver.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 10); };
    rig.driver.runBlock();

    EXPECT_TRUE (plugin.recMute);
}
