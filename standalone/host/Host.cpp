#include "standalone/host/Host.h"

#include "standalone/host/LoadFileAndPlay.h"

using namespace PluginParameters;

namespace tessaroon::standalone
{

namespace
{
    using Graph = juce::AudioProcessorGraph;

    /** Room for the MIDI of one piece of a long block, so that slicing allocates nothing. */
    constexpr size_t midiBytesPerPiece = 4096;
    using IO = Graph::AudioGraphIOProcessor;
}

juce::AudioProcessor::BusesProperties Host::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

Host::Host (std::unique_ptr<MyPluginProcessor> pluginToOwn)
    : PluginProcessor ("TessaroonStandalone", stereoInAndOut()),
      plugin (*pluginToOwn)
{
    jassert (plugin.processor == nullptr); // the plug-in's tree is registered here, not by itself
    graph.setPlayHead (&playHead);
    buildGraph (std::move (pluginToOwn));

    windowWidth = plugin.lastUIWidth;
    windowHeight = plugin.lastUIHeight + 40;

    initialise();

    // The player's audio is not part of the program's state: the window settings never carry it.
    for (const int index : { MyPluginProcessor::playerFileContentIndex, MyPluginProcessor::playerFileNameIndex })
    {
        auto& param = *plugin.getParam (index);
        param.loadInState = false;
        param.saveInState = false;
    }

    plugin.loadDefaultSettings();
    plugin.settingsComponent.setProcessor (&plugin);

    // The program's tempo is always the plug-in's own bpm; loads detect theirs.
    plugin.bpmSync = false;
}

Host::~Host()
{
    acceptingLoads = false;
    heldLoads.clear();

    // Queued loads go; a running one is waited for without a time limit.
    pool.removeAllJobs (false, -1);
    graph.clear();
}

void Host::buildGraph (std::unique_ptr<MyPluginProcessor> pluginToOwn)
{
    // The graph's stereo input and output exist before its connections are made: a connection to
    // a channel that does not exist is refused.
    graph.setPlayConfigDetails (2, 2, 44100.0, 512);

    graph.addNode (std::make_unique<IO> (IO::midiInputNode), midiInputNode);
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), audioInputNode);
    graph.addNode (std::move (pluginToOwn), pluginNode);
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), audioOutputNode);

    const Graph::Connection connections[] {
        { { midiInputNode, Graph::midiChannelIndex }, { pluginNode, Graph::midiChannelIndex } },
        { { audioInputNode, 0 }, { pluginNode, 0 } },
        { { audioInputNode, 1 }, { pluginNode, 1 } },
        { { pluginNode, 0 }, { audioOutputNode, 0 } },
        { { pluginNode, 1 }, { audioOutputNode, 1 } },
    };

    for (const auto& connection : connections)
        graph.addConnection (connection);
}

void Host::addParameters()
{
    constexpr auto all = SaveType::all;
    addIntParam (windowXIndex, "windowX", false, all, &windowX, -unplaced, unplaced);
    addIntParam (windowYIndex, "windowY", false, all, &windowY, -unplaced, unplaced);
    addIntParam (windowWidthIndex, "windowWidth", false, all, &windowWidth, 0, maxWindowSize);
    addIntParam (windowHeightIndex, "windowHeight", false, all, &windowHeight, 0, maxWindowSize);
    addParamGroup (pluginIndex, &plugin);
}

//==============================================================================
bool Host::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.inputBuses.size() == 1 && layout.outputBuses.size() == 1
        && layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void Host::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    graph.setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
    graph.setNonRealtime (isNonRealtime());
    graph.prepareToPlay (sampleRate, samplesPerBlock);
    playHead.prepare (sampleRate);
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    pieceMidi.ensureSize (midiBytesPerPiece);
    prepared = true;

    for (auto& job : heldLoads)
        pool.addJob (job.release(), true);

    heldLoads.clear();
}

void Host::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processPiece (buffer, midi);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        pieceMidi.clear();
        pieceMidi.addEvents (midi, start, length, -start);
        processPiece (piece, pieceMidi);
    }

    // The graph sends no MIDI out.
    midi.clear();
}

void Host::processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The play head reads its play request before its restart, and both before the restore,
    // the reverse of the order in which a load's end asks for them: a block that plays the
    // restarted transport also has startButton back.
    playHead.beginBlock();
    restoreStartButtonIfAsked();
    graph.processBlock (buffer, midi);
    playHead.endBlock (buffer.getNumSamples());
}

//==============================================================================
bool Host::queueLoad (std::unique_ptr<LoadFileAndPlay> job)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (! acceptingLoads)
        return false;

    if (prepared)
        pool.addJob (job.release(), true);
    else
        heldLoads.push_back (std::move (job));

    return true;
}

void Host::beginLoad()
{
    const juce::ScopedLock sl (loadLock);

    // While a restore waits for its block (the last load ended, perhaps not yet counted out),
    // startButton still holds the loads' false: the kept value stays, and the restore is off.
    if (! restorePending.exchange (false) && pendingLoads == 0)
        savedStartButton = plugin.startButton;

    ++pendingLoads;
    plugin.startButton = false;
}

void Host::endLoad (TransportAfterLoad transport)
{
    {
        const juce::ScopedLock sl (loadLock);

        if (pendingLoads == 1)
            restorePending = true;
    }

    // Asked for after the restore and outside the lock: the block that sees the play finds the
    // restore pending and the lock free of this thread.
    if (transport == TransportAfterLoad::restartAndPlay)
        reset();

    if (transport != TransportAfterLoad::keep)
        playHead.requestPlaying (true);

    --pendingLoads;
}

void Host::restoreStartButtonIfAsked()
{
    if (! restorePending.load())
        return;

    {
        const juce::ScopedTryLock stl (loadLock);

        if (! stl.isLocked() || ! restorePending.load())
            return;

        plugin.startButton = savedStartButton;
        restorePending = false;
    }

    // As host automation would be: the host and the editor are told, and the plug-in reacts.
    plugin.getParam (MyPluginProcessor::startButtonIndex)->notifyValueChanged (true, ChangeSource::program);
}

} // namespace tessaroon::standalone
