/*
 * Loads the built LV2 bundle with lilv and drives it the way an LV2 host does. UridMap hands out
 * URIDs, LoadedBundle finds the plug-in by URI, and RunningInstance makes an instance with the
 * map, options and bounded-block features. RunningInstance connects ports 0 to 10, runs blocks of
 * 256 frames, forges time:Position events into the input atom buffer and reads patch:Set events
 * back from the output. The tests check the declared parameter names, audio passing through, take
 * lengths derived from a tempo counted in beat units, DefaultSettings.xml reaching the host,
 * freeing the instance off the message thread, and the UI's description.
 */
#include <engine/processor/MyPluginProcessor.h>

#include <StderrCapture.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    /** The URID map a host hands to the plug-in. */
    struct UridMap
    {
        // URIDs are list positions plus one: the first URI gets 1, a repeated URI gets its first
        // ID again, and 0, which LV2 reserves for no URID, is never given out.
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& uris = static_cast<UridMap*> (handle)->uris;

            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return static_cast<LV2_URID> (i + 1);

            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        LV2_URID operator() (const char* uri) { return map (this, uri); }

        std::vector<std::string> uris;
        // The feature's handle is this, so the map must stay at the same address while the plug-in
        // can call it.
        LV2_URID_Map feature { this, map };
    };

    /** lilv's world with the built bundle loaded. */
    struct LoadedBundle
    {
        LoadedBundle()
        {
            // TESSAROON_LV2_BUNDLE names the built bundle's folder; lilv loads bundles by file
            // URI.
            auto* bundleUri = lilv_new_file_uri (world, nullptr, TESSAROON_LV2_BUNDLE);
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);

            auto* uri = lilv_new_uri (world, TESSAROON_LV2_URI);
            // plugin stays null when no plug-in in the bundle has TESSAROON_LV2_URI, which every
            // test asserts before use.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
        }

        ~LoadedBundle() { lilv_world_free (world); }

        // The world is made before the constructor body runs and freed by the destructor, and
        // plugin points into it, so plugin is valid only while this object lives.
        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
    };

    juce::String asString (const LilvNode* node)
    {
        return node != nullptr ? juce::String (lilv_node_as_string (node)) : juce::String();
    }

    /** The time:Position a host sends, in LV2's units: beats of the time signature's beat unit. */
    struct HostPosition
    {
        int beatsPerBar;
        int beatUnit;
        float beatsPerMinute;
        // With no beat, the position sends only bar and barBeat, which are both always 0 here.
        std::optional<double> beat; ///< sent by some hosts (not by jalv)
    };

    /**
        One instance of the built plug-in, run the way an LV2 host runs it: six audio ports, the
        atom ports in and out, latency, free-wheeling and enabled.
    */
    class RunningInstance
    {
    public:
        static constexpr int blockSize = 256;

        RunningInstance (const LoadedBundle& bundle, double rate)
        {
            // The feature list ends with nullptr, as LV2 requires.
            const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
            instance = lilv_plugin_instantiate (bundle.plugin, rate, features);

            if (instance == nullptr)
                return;

            // Ports 0 to 5 get the six audio buffers; the tests treat 0 and 1 as inputs and 2 to 5
            // as outputs.
            for (uint32_t port = 0; port < audio.size(); ++port)
                lilv_instance_connect_port (instance, port, audio[port].data());

            lilv_instance_connect_port (instance, 6, atomIn.data());
            lilv_instance_connect_port (instance, 7, atomOut.data());
            lilv_instance_connect_port (instance, 8, &latency);
            lilv_instance_connect_port (instance, 9, &freeWheeling);
            lilv_instance_connect_port (instance, 10, &enabled);
            lilv_instance_activate (instance);
            // The forge needs the same URID map as the plug-in, so the types it writes match what
            // the plug-in decodes.
            lv2_atom_forge_init (&forge, &urids.feature);
            // The input must hold a valid empty sequence before the first run.
            clearInput();
        }

        ~RunningInstance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        /** Runs one block; the input events sent for it are gone afterwards. */
        void run()
        {
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
            // By LV2 convention, the host marks the output sequence as a Chunk whose size is the
            // free space, telling the plug-in how many bytes it may write; this is reset before
            // every run.
            out->atom = { static_cast<uint32_t> (atomOut.size() - sizeof (LV2_Atom)), urids (LV2_ATOM__Chunk) };
            lilv_instance_run (instance, blockSize);
            // Resetting the input afterwards means an event sent with sendPosition reaches exactly
            // one block.
            clearInput();
        }

        /** Puts a time:Position at the start of the next block's input. */
        void sendPosition (const HostPosition& position, int64_t frame)
        {
            // Forging starts at the start of atomIn and replaces the empty sequence that
            // clearInput left.
            lv2_atom_forge_set_buffer (&forge, atomIn.data(), atomIn.size());
            LV2_Atom_Forge_Frame sequence, object;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            // The event sits at frame 0 of the next block.
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urids (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, frame);
            lv2_atom_forge_key (&forge, urids (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_key (&forge, urids (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, 0);
            lv2_atom_forge_key (&forge, urids (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, 0.0f);
            lv2_atom_forge_key (&forge, urids (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, position.beatUnit);
            lv2_atom_forge_key (&forge, urids (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, static_cast<float> (position.beatsPerBar));
            lv2_atom_forge_key (&forge, urids (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, position.beatsPerMinute);

            if (position.beat.has_value())
            {
                lv2_atom_forge_key (&forge, urids (LV2_TIME__beat));
                lv2_atom_forge_double (&forge, *position.beat);
            }

            lv2_atom_forge_pop (&forge, &object);
            // Popping the frames fills in the sizes of the object and of the sequence; the
            // position is not valid input before that.
            lv2_atom_forge_pop (&forge, &sequence);
        }

        /** The values of the parameters the plug-in announced with patch:Set in the last block,
            by the parameter's URI. */
        std::map<std::string, float> announcedParameters()
        {
            std::map<std::string, float> values;
            const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());

            LV2_ATOM_SEQUENCE_FOREACH (out, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                // Only Object events whose object type is patch:Set are read; everything else in
                // the output is skipped.
                if (event->body.type != urids (LV2_ATOM__Object) || object->body.otype != urids (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urids (LV2_PATCH__property), &property, urids (LV2_PATCH__value), &value, 0);

                // Only a URID property with a Float value is kept, which is how the plug-in
                // announces its parameters here.
                if (property != nullptr && value != nullptr && property->type == urids (LV2_ATOM__URID)
                    && value->type == urids (LV2_ATOM__Float))
                {
                    const auto urid = reinterpret_cast<const LV2_Atom_URID*> (property)->body;
                    // A URID is the list position plus one, so urid - 1 finds its URI string.
                    values[urids.uris[urid - 1]] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
                }
            }

            return values;
        }

        LilvInstance* instance = nullptr;
        std::array<std::array<float, blockSize>, 6> audio {};

    private:
        void clearInput()
        {
            auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
            // An empty sequence is one whose size covers only the body header, with unit and pad
            // both 0.
            in->atom = { sizeof (LV2_Atom_Sequence_Body), urids (LV2_ATOM__Sequence) };
            in->body = { 0, 0 };
        }

        // Members are built in declaration order: urids has to exist before options calls it, and
        // maxBlock before options points at it.
        UridMap urids;
        const int32_t maxBlock = blockSize;
        // The option tells the plug-in that its largest block is 256 frames; the all-zero entry
        // ends the list.
        const LV2_Options_Option options[2] {
            { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids (LV2_ATOM__Int), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        // Bounded block length promises the plug-in that no run will exceed maxBlockLength, and
        // run always uses exactly blockSize.
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // Atoms are 64-bit aligned in LV2, so the buffers are aligned to 8 bytes; each holds 16384
        // bytes.
        alignas (8) std::array<uint8_t, 16384> atomIn {};
        alignas (8) std::array<uint8_t, 16384> atomOut {};
        // enabled starts at 1, so the plug-in processes audio instead of bypassing it.
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
        LV2_Atom_Forge forge {};
    };

    /** Writes "DefaultSettings.xml" as the editor's save-as-default would, after `adjust`. */
    void writeDefaultSettings (const std::function<void (tessaroon::MyPluginProcessor&)>& adjust)
    {
        tessaroon::MyPluginProcessor source (true);
        adjust (source);
        const auto file = tessaroon::MyPluginProcessor::settingsFolder().getChildFile ("DefaultSettings.xml");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The preset form of the file is written where the plug-in looks for default settings, so
        // every instance made afterwards starts from it.
        ASSERT_TRUE (source.saveToFile (file, true, {}, PluginParameters::XmlMode::preset));
    }

    /** Waits (up to a generous deadline) until `folder` holds a file matching `pattern`. */
    juce::File waitForFile (const juce::File& folder, const juce::String& pattern)
    {
        // Takes are written after the audio thread has run, so the test polls for up to 20 s and
        // yields between tries.
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        for (;;)
        {
            const auto found = folder.findChildFiles (juce::File::findFiles, false, pattern);

            if (! found.isEmpty() || juce::Time::getMillisecondCounter() > deadline)
                return found.isEmpty() ? juce::File() : found.getFirst();

            juce::Thread::yield();
        }
    }

    juce::int64 lengthInFrames (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // A reader made with the second argument true deletes the stream itself; -1 marks a file
        // that cannot be read as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }
}

TEST (LV2Bundle, hostSeesTheProductAndEveryParameterName)
{
    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    auto* name = lilv_plugin_get_name (bundle.plugin);
    EXPECT_EQ (asString (name), "Tessaroon");
    lilv_node_free (name);

    auto* writable = lilv_new_uri (bundle.world, "http://lv2plug.in/ns/ext/patch#writable");
    auto* label = lilv_new_uri (bundle.world, "http://www.w3.org/2000/01/rdf-schema#label");
    // Each patch:writable object is one parameter the bundle declares, and its rdfs:label is the
    // name a host shows.
    auto* parameters = lilv_plugin_get_value (bundle.plugin, writable);

    juce::StringArray seen;

    LILV_FOREACH (nodes, i, parameters)
    {
        auto* text = lilv_world_get (bundle.world, lilv_nodes_get (parameters, i), label, nullptr);
        seen.add (asString (text));
        lilv_node_free (text);
    }

    lilv_nodes_free (parameters);
    lilv_node_free (label);
    lilv_node_free (writable);

    tessaroon::MyPluginProcessor processor (true);
    juce::StringArray expected;

    // getName (100) asks for names of up to 100 characters, so the comparison uses the full names.
    for (auto* param : processor.getParameters())
        expected.add (param->getName (100));

    // Both lists are sorted case-sensitively, so order does not matter but spelling and case do.
    seen.sort (false);
    expected.sort (false);
    // 59 parameters are expected, which catches a mismatch even if both lists change together.
    EXPECT_EQ (seen.size(), 59);
    EXPECT_EQ (seen, expected);
}

TEST (LV2Bundle, loadedInstancePassesInputAndClearsOutputs34)
{
    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    RunningInstance plugin (bundle, 48000.0);
    ASSERT_NE (plugin.instance, nullptr);
    auto& audio = plugin.audio;

    for (size_t i = 0; i < RunningInstance::blockSize; ++i)
    {
        // Inputs 0 and 1 get distinct ramps, so a swapped or shifted channel would not compare
        // equal.
        audio[0][i] = 0.001f * static_cast<float> (i + 1);
        audio[1][i] = -0.002f * static_cast<float> (i + 1);
        // Outputs 3 and 4 are filled with 9.0, so the test sees the plug-in write zeros into them
        // rather than leave the buffers untouched.
        audio[4][i] = audio[5][i] = 9.0f;
    }

    plugin.run();

    // No transport from this host: the input passes through, outputs 3 and 4 are silent.
    EXPECT_EQ (audio[2], audio[0]);
    EXPECT_EQ (audio[3], audio[1]);

    for (const auto& channel : { audio[4], audio[5] })
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
}

TEST (LV2Bundle, tempoInBeatUnitsGivesTheTakesOfQuarterNoteHosts)
{
    // LV2 counts tempo in beats of the beat unit: 140 eighths a minute are 70 quarter notes, so
    // a bar of 7/8 lasts 3 s, as a host that counts quarter notes would have it.
    struct Case
    {
        HostPosition position;
        const char* namePattern;
        juce::int64 takeFrames;
    };

    // 7/8 at 140 eighths is 70 quarters a minute, and a bar of 3.5 quarters lasts 3 s, 144000
    // frames at 48 kHz; 6/8 at 180 is 90 quarters, and a bar of 3 quarters lasts 2 s, 96000
    // frames.
    const Case cases[] {
        { { 7, 8, 140.0f, {} }, "*070.wav", 144000 },   // no time:beat, as jalv sends it
        { { 6, 8, 180.0f, 0.0 }, "*090.wav", 96000 },   // with time:beat
    };

    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    for (const auto& c : cases)
    {
        // Each case writes to its own folder, so the second case cannot find the file of the
        // first.
        const auto takes = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("takes-" + juce::String (c.position.beatsPerBar));
        // The settings are saved before the instance is made, so the instance starts from them.
        writeDefaultSettings ([&] (tessaroon::MyPluginProcessor& p)
        {
            p.recBars = 1;
            p.startMode = 1;
            p.autoSaveOnEnd = true;
            p.outputFolder = takes.getFullPathName();
        });

        {
            RunningInstance plugin (bundle, 48000.0);
            ASSERT_NE (plugin.instance, nullptr);

            for (auto& channel : plugin.audio)
                channel.fill (0.25f);

            // The host sends its position once, when the transport starts, and then just runs.
            plugin.sendPosition (c.position, 0);

            // takeFrames is not always a multiple of 256 (144000 / 256 is 562.5), so four extra
            // blocks let the one-bar take finish within the run.
            for (juce::int64 frames = 0; frames < c.takeFrames + 4 * RunningInstance::blockSize;
                 frames += RunningInstance::blockSize)
            {
                plugin.run();

                // Only the two input buffers are refilled before each following block.
                for (size_t channel = 0; channel < 2; ++channel)
                    plugin.audio[channel].fill (0.25f);
            }
        }

        // The patterns match only a name ending in the tempo in quarter notes, 070 or 090.
        const auto take = waitForFile (takes, c.namePattern);
        ASSERT_TRUE (take.existsAsFile()) << c.position.beatsPerBar << "/" << c.position.beatUnit << ": "
                                          << takes.findChildFiles (juce::File::findFiles, false).size() << " files";
        EXPECT_EQ (lengthInFrames (take), c.takeFrames) << take.getFileName();
    }
}

TEST (LV2Bundle, defaultSettingsReachTheHostForAutomatableParameters)
{
    // An LV2 host starts from the defaults the bundle declares; the plug-in tells it which
    // automatable parameters "DefaultSettings.xml" set otherwise.
    writeDefaultSettings ([] (tessaroon::MyPluginProcessor& p)
    {
        p.click->mute = false;
        // Both parameters move away from the defaults the bundle declares, so the plug-in has to
        // announce them.
        p.sendToRec = false;
    });

    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    RunningInstance plugin (bundle, 48000.0);
    ASSERT_NE (plugin.instance, nullptr);
    // A single block is run, so the announcements are expected in the first block's output.
    plugin.run();

    const auto announced = plugin.announcedParameters();
    // Parameter URIs are the plug-in's URI, a colon, and the parameter's ID.
    const std::string uri = TESSAROON_LV2_URI ":";
    ASSERT_EQ (announced.count (uri + "Click_mute"), 1u);
    EXPECT_EQ (announced.at (uri + "Click_mute"), 0.0f);
    ASSERT_EQ (announced.count (uri + "sendToRec"), 1u);
    EXPECT_EQ (announced.at (uri + "sendToRec"), 0.0f);
    // A parameter left at its declared default is not announced.
    EXPECT_EQ (announced.count (uri + "playMute"), 0u); // at its declared default
}

TEST (LV2Bundle, freedOnTheHostThreadWhileTheMessageThreadRuns)
{
    // An LV2 host makes and frees the plug-in on its own thread, while JUCE's plug-in message
    // thread runs: the components the plug-in owns are torn down under the message lock (a
    // debug build reports a component touched without it).
    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    // stderr is captured from here on, so any JUCE assertion text printed while instances are made
    // and freed can be searched for.
    tessaroon::test::StderrCapture stderrText;

    for (int round = 0; round < 3; ++round)
    {
        // Each round makes, runs and frees an instance on the test thread, not on the message
        // thread.
        RunningInstance plugin (bundle, 48000.0);
        ASSERT_NE (plugin.instance, nullptr);
        plugin.run();
    }

    EXPECT_FALSE (stderrText.text().contains ("JUCE Assertion")) << stderrText.text();
}

TEST (LV2Bundle, theEditorIsAnX11UiThatTheHostMayResize)
{
    // JUCE's LV2 helper made one editor during the build to describe it: resizable, the host
    // gets ui:resize among the UI's optional features instead of ui:noUserResize.
    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    auto* uis = lilv_plugin_get_uis (bundle.plugin);
    // The bundle must declare exactly one UI.
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    const auto* uiUri = lilv_ui_get_uri (ui);

    auto* x11 = lilv_new_uri (bundle.world, "http://lv2plug.in/ns/extensions/ui#X11UI");
    EXPECT_TRUE (lilv_ui_is_a (ui, x11));
    // The UI's binary must be the plug-in's shared library, libTessaroon.so.
    EXPECT_TRUE (asString (lilv_ui_get_binary_uri (ui)).endsWith ("/libTessaroon.so"));

    // The UI's own resource has to be loaded before its feature and option triples can be found in
    // the world.
    ASSERT_GE (lilv_world_load_resource (bundle.world, uiUri), 0);

    // Collects every object of the given predicate with the UI as its subject, as text.
    const auto objects = [&] (const char* predicate)
    {
        auto* property = lilv_new_uri (bundle.world, predicate);
        auto* found = lilv_world_find_nodes (bundle.world, uiUri, property, nullptr);
        juce::StringArray texts;

        LILV_FOREACH (nodes, i, found)
            texts.add (asString (lilv_nodes_get (found, i)));

        lilv_nodes_free (found);
        lilv_node_free (property);
        return texts;
    };

    const juce::String uiNs ("http://lv2plug.in/ns/extensions/ui#");
    const auto optional = objects ("http://lv2plug.in/ns/lv2core#optionalFeature");
    const auto required = objects ("http://lv2plug.in/ns/lv2core#requiredFeature");
    EXPECT_TRUE (optional.contains (uiNs + "resize")) << optional.joinIntoString (" ");
    EXPECT_FALSE (optional.contains (uiNs + "noUserResize")) << optional.joinIntoString (" ");
    EXPECT_FALSE (required.contains (uiNs + "noUserResize")) << required.joinIntoString (" ");
    // The UI must list the scale factor among its supported options.
    EXPECT_TRUE (objects ("http://lv2plug.in/ns/ext/options#supportedOption").contains (uiNs + "scaleFactor"));

    lilv_node_free (x11);
    lilv_uis_free (uis);
}
