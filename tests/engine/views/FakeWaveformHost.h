#pragma once

#include <engine/views/WaveformHost.h>

#include <juce_core/juce_core.h>

namespace tessaroon::test
{

/** Stands in for the processor: sources, folder and names as a test sets them; records loads. */
class FakeWaveformHost : public WaveformHost
{
public:
    /** The working folder's drag-and-drop root below the test's own TMPDIR. */
    static juce::File dragAndDropRoot()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tessaroon").getChildFile ("DragAndDrop");
    }

    std::optional<DragSource> getRecordingDragSource (int viewIndex) override
    {
        lastViewIndex = viewIndex;
        return recordingSource;
    }

    std::optional<DragSource> getPlayerDragSource (int slot) override
    {
        lastSlot = slot;
        return playerSource;
    }

    DragAndDropFolder getDragAndDropFolder() override
    {
        if (chosenFolder == juce::File())
            return { dragAndDropRoot().getChildFile (stamp), DragAndDropRoot::workingFolder };

        return { chosenFolder.getChildFile ("Tessaroon-DragAndDrop").getChildFile (stamp), DragAndDropRoot::chosenFolder };
    }

    juce::File getOutputFile (const juce::File& folder, int bars, bool, double bpm) const override
    {
        return folder.getChildFile ("loop(" + juce::String (bars) + ")-" + juce::String (juce::roundToInt (bpm)) + ".wav");
    }

    void loadDroppedFile (int slot, const juce::File& file) override { loads.add ({ slot, file }); }
    void dragCopyFailed (const juce::String& message) override { failures.add (message); }

    std::optional<DragSource> recordingSource;
    std::optional<DragSource> playerSource;
    juce::File chosenFolder; // the drag-and-drop folder chosen in the settings; none for the working folder
    juce::String stamp { "2024_05_01_12_00_00" }; // two copies in the same second
    int lastViewIndex = -1;
    int lastSlot = -1;
    juce::Array<std::pair<int, juce::File>> loads;
    juce::StringArray failures;
};

} // namespace tessaroon::test
