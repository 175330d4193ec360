#include <engine/processor/MyPluginProcessor.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
    /** The URID map a host hands to the plug-in. */
    struct UridMap
    {
        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& uris = static_cast<UridMap*> (handle)->uris;

            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return static_cast<LV2_URID> (i + 1);

            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        std::vector<std::string> uris;
        LV2_URID_Map feature { this, map };
    };

    /** lilv's world with the built bundle loaded. */
    struct LoadedBundle
    {
        LoadedBundle()
        {
            auto* bundleUri = lilv_new_file_uri (world, nullptr, TESSAROON_LV2_BUNDLE);
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);

            auto* uri = lilv_new_uri (world, TESSAROON_LV2_URI);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
        }

        ~LoadedBundle() { lilv_world_free (world); }

        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
    };

    juce::String asString (const LilvNode* node)
    {
        return node != nullptr ? juce::String (lilv_node_as_string (node)) : juce::String();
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

    for (auto* param : processor.getParameters())
        expected.add (param->getName (100));

    seen.sort (false);
    expected.sort (false);
    EXPECT_EQ (seen.size(), 59);
    EXPECT_EQ (seen, expected);
}

TEST (LV2Bundle, loadedInstancePassesInputAndClearsOutputs34)
{
    LoadedBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    constexpr int blockSize = 256;
    UridMap urids;
    const int32_t maxBlock = blockSize;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          UridMap::map (&urids, LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    auto* instance = lilv_plugin_instantiate (bundle.plugin, 48000.0, features);
    ASSERT_NE (instance, nullptr);

    std::array<std::array<float, blockSize>, 6> audio {};
    alignas (8) std::array<uint8_t, 16384> atomIn {}, atomOut {};
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    in->atom = { sizeof (LV2_Atom_Sequence_Body), UridMap::map (&urids, LV2_ATOM__Sequence) };
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    out->atom = { static_cast<uint32_t> (atomOut.size() - sizeof (LV2_Atom)), UridMap::map (&urids, LV2_ATOM__Chunk) };
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    for (uint32_t port = 0; port < 6; ++port)
        lilv_instance_connect_port (instance, port, audio[port].data());

    lilv_instance_connect_port (instance, 6, in);
    lilv_instance_connect_port (instance, 7, out);
    lilv_instance_connect_port (instance, 8, &latency);
    lilv_instance_connect_port (instance, 9, &freeWheeling);
    lilv_instance_connect_port (instance, 10, &enabled);

    for (int i = 0; i < blockSize; ++i)
    {
        audio[0][static_cast<size_t> (i)] = 0.001f * static_cast<float> (i + 1);
        audio[1][static_cast<size_t> (i)] = -0.002f * static_cast<float> (i + 1);
        audio[4][static_cast<size_t> (i)] = audio[5][static_cast<size_t> (i)] = 9.0f;
    }

    lilv_instance_activate (instance);
    lilv_instance_run (instance, blockSize);
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);

    // No transport from this host: the input passes through, outputs 3 and 4 are silent.
    EXPECT_EQ (audio[2], audio[0]);
    EXPECT_EQ (audio[3], audio[1]);

    for (const auto& channel : { audio[4], audio[5] })
        for (float sample : channel)
            ASSERT_EQ (sample, 0.0f);
}
