#pragma once

#include "standalone/host/AudioPlayHeadStandalone.h"

#include "engine/processor/MyPluginProcessor.h"

#include <ParamGroups.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace tessaroon::standalone
{

class LoadFileAndPlay;

/**
    The program's top-level processor: the one an audio device's player runs.

    Its parameter tree holds the main window's position and size, with the plug-in as child
    group 0; its graph wires the device's MIDI and stereo audio input through the plug-in to the
    stereo output; its play head is the program's transport. It owns the graph, which owns the
    plug-in. MIDI learn runs on this root: the plug-in's block calls the root's MIDI-learn
    processing, under the callback lock that the device's player holds around processBlock.

    Threads:
    - message thread: construction, destruction, prepareToPlay, the graph's render sequence
      (built there; blocks are silent until it exists), queueLoad and beginLoad;
    - audio thread: processBlock (and inside it the plug-in's block and the play head);
    - the load pool's one thread: LoadFileAndPlay, which calls endLoad. Loads run one after
      another, in the order they were queued.

    The plug-in's startButton goes off on the message thread when a load is asked for. The last
    load's end does not write it back from the job thread, where the audio thread would read it
    half-way through a block: it asks for the restore, and the next block applies it at its
    start, together with the transport's restart, so the first block at position 0 already runs
    with startButton as it was.
*/
class Host : public PluginParameters::PluginProcessor
{
public:
    /** The registry of the Host's own parameters. */
    enum ParamIndex { windowXIndex, windowYIndex, windowWidthIndex, windowHeightIndex };
    enum ChildIndex { pluginIndex };

    /** windowX and windowY's value for a window never placed. */
    static constexpr int unplaced = 16383;
    static constexpr int maxWindowSize = 32767;

    /** The graph's fixed nodes. */
    static inline const juce::AudioProcessorGraph::NodeID midiInputNode { 1 };
    static inline const juce::AudioProcessorGraph::NodeID audioInputNode { 2 };
    static inline const juce::AudioProcessorGraph::NodeID pluginNode { 3 };
    static inline const juce::AudioProcessorGraph::NodeID audioOutputNode { 4 };

    /** Takes the plug-in, built without initialising its tree, into the graph; registers the
        tree and loads the plug-in's default settings. [message] */
    explicit Host (std::unique_ptr<MyPluginProcessor> plugin);
    /** Refuses new loads, drops queued ones and waits for a running one however long it takes
        (a load killed half-way could leave the plug-in's lock held), then clears the graph,
        which deletes the plug-in. [message] */
    ~Host() override;

    void addParameters() override;

    //==============================================================================
    /** Stereo main input and output only: the device's player turns a mono input into two
        channels and feeds zeros without input. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    /** Prepares the graph (its render sequence is built here, on the message thread) and the
        play head; queues the loads asked for before. [message] */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    /** The play head's block start, the graph, then the play head moves on by the block's
        length. A block longer than prepared goes through in pieces of the prepared size, each
        with its own position (the graph would split it too, but report the block's start for
        every piece). [audio] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** The transport goes back to position 0 at the next block. [any] */
    void reset() override { playHead.requestRestart(); }
    double getTailLengthSeconds() const override { return 0.0; }
    /** The program's window builds its content itself. */
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    MyPluginProcessor& getPlugin() noexcept { return plugin; }
    juce::AudioProcessorGraph& getGraph() noexcept { return graph; }
    /** The program's transport. [any, for its requests] */
    AudioPlayHeadStandalone& getTransport() noexcept { return playHead; }

    //==============================================================================
    // Loads of a file to play (LoadFileAndPlay).

    /** Queues a load behind the others, or keeps it until the first prepareToPlay; false (the
        job deleted) once teardown began. [message] */
    bool queueLoad (std::unique_ptr<LoadFileAndPlay> job);
    /** What the end of a load does to the transport. */
    enum class TransportAfterLoad
    {
        keep,           ///< as it is now (a load that never ran, or failed while standing)
        play,           ///< runs on from where it is (a load that failed while playing)
        restartAndPlay  ///< runs from position 0 (a loaded file)
    };

    /** A load is asked for: the first of a series keeps the plug-in's startButton (or the value
        a restore not yet applied would bring back), and startButton goes off until the last one
        ends. [message] */
    void beginLoad();
    /** A load ended, with or without success: after the last one the next block brings
        startButton back as it was and lets the plug-in react to it; then the transport's request
        is made. The count drops last, so whoever sees no load pending also sees the requests.
        [job, or message for a load that was never queued] */
    void endLoad (TransportAfterLoad transport);
    /** Loads asked for that have not ended. [any] */
    int getPendingLoads() const noexcept { return pendingLoads; }

    //==============================================================================
    // The main window's position and size, bound to the Host's parameters.
    int windowX = unplaced;
    int windowY = unplaced;
    int windowWidth = 0;
    int windowHeight = 0;

private:
    static BusesProperties stereoInAndOut();
    void buildGraph (std::unique_ptr<MyPluginProcessor> plugin);
    void processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    /** Applies a restore of startButton that the last load asked for. [audio] */
    void restoreStartButtonIfAsked();

    juce::AudioProcessorGraph graph;
    MyPluginProcessor& plugin;
    AudioPlayHeadStandalone playHead { plugin };
    /** One thread, so that loads run in the order they were asked for. */
    juce::ThreadPool pool { 1, 0, juce::Thread::Priority::low };

    /** Guards savedStartButton and the decision to restore it between the message, job and audio
        threads; the audio thread only tries it, and retries at the next block. */
    juce::CriticalSection loadLock;
    bool savedStartButton = true;
    /** Raised under loadLock by beginLoad, lowered by endLoad after its requests; read anywhere. */
    std::atomic<int> pendingLoads { 0 };
    /** Set under loadLock by the last load's end; cleared under loadLock by the audio thread when
        it restores startButton, or by a new load that comes first (and keeps the saved value). */
    std::atomic<bool> restorePending { false };
    /** Cleared by the destructor. [message] */
    bool acceptingLoads = true;
    bool prepared = false;
    /** The prepared block size, and the MIDI of one piece of a longer block: prepareToPlay
        writes them while no block runs, the audio thread uses them. */
    int preparedBlockSize = 0;
    juce::MidiBuffer pieceMidi;
    /** Loads asked for before the first prepareToPlay. [message] */
    std::vector<std::unique_ptr<LoadFileAndPlay>> heldLoads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Host)
};

} // namespace tessaroon::standalone
