#include "engine/views/DragCopy.h"

#include "engine/files/CheckedWavWriter.h"

#include <cerrno>
#include <sys/stat.h>

namespace tessaroon
{

namespace
{
    /** Creates `base`, or base_2, base_3 … when taken, exclusively: a folder that already exists is
        never reused, also not one another instance has just made. */
    juce::File createFreshFolder (const juce::File& base)
    {
        if (! base.getParentDirectory().createDirectory())
            return {};

        for (int n = 1; n < 10000; ++n)
        {
            const auto candidate = n == 1 ? base : base.getSiblingFile (base.getFileName() + "_" + juce::String (n));

            if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0777) == 0)
                return candidate;

            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    /** Writes at most maxSamples samples of source to target as WAV, every byte of it checked. */
    juce::Result copyStart (juce::AudioFormatManager& formats, const juce::File& source, const juce::File& target,
                            juce::int64 maxSamples)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        if (reader == nullptr)
            return juce::Result::fail ("cannot read " + source.getFullPathName());

        CheckedWavWriter writer (target, static_cast<int> (reader->numChannels),
                                 { reader->sampleRate, static_cast<int> (reader->bitsPerSample), reader->metadataValues, 0 });
        writer.writeFrom (*reader, 0, std::min (reader->lengthInSamples, std::max<juce::int64> (0, maxSamples)));
        return writer.close();
    }
}

DragCopy::~DragCopy()
{
    // A copy in the working folder goes with it, and the folder may no longer be this instance's.
    if (copy.has_value() && copy->place.root == WaveformHost::DragAndDropRoot::chosenFolder && ! copy->handedOut)
        letGo();
}

void DragCopy::update (WaveformHost& host, const std::optional<WaveformHost::DragSource>& source, juce::AudioFormatManager& formats)
{
    const auto place = host.getDragAndDropFolder();

    if (source.has_value() && isStillOffered (*source, place.folder.getParentDirectory()))
        return;

    // The new copy's folder is made before the old one goes, so the two never share a path.
    auto made = source.has_value() ? make (host, *source, place, formats) : std::nullopt;
    letGo();
    copy = std::move (made);
}

bool DragCopy::isStillOffered (const WaveformHost::DragSource& source, const juce::File& root) const
{
    return copy.has_value() && copy->source == source && copy->place.folder.getParentDirectory() == root
           && copy->file.existsAsFile() && copy->file.getSize() == copy->size
           && copy->file.getLastModificationTime() == copy->modified;
}

void DragCopy::letGo()
{
    // A program may use a copy dragged into a folder the user chose where it lies.
    if (copy.has_value() && (! copy->handedOut || copy->place.root == WaveformHost::DragAndDropRoot::workingFolder))
    {
        copy->file.deleteFile();
        copy->place.folder.deleteFile(); // only when nothing else came into it
    }

    copy.reset();
}

std::optional<DragCopy::Copy> DragCopy::make (WaveformHost& host, const WaveformHost::DragSource& source,
                                              const WaveformHost::DragAndDropFolder& place, juce::AudioFormatManager& formats)
{
    const auto fresh = createFreshFolder (place.folder);

    if (fresh == juce::File())
        return std::nullopt;

    const auto target = host.getOutputFile (fresh, source.bars, false, source.bpm);

    const auto copied = target.getParentDirectory() == fresh
                            ? copyStart (formats, source.audio, target, source.maxSamples)
                            : juce::Result::fail ("the name leaves " + fresh.getFullPathName());

    if (copied.wasOk())
        return Copy { source, { fresh, place.root }, target, target.getSize(), target.getLastModificationTime() };

    host.dragCopyFailed ("could not copy " + source.audio.getFullPathName() + " to " + target.getFullPathName() + ": "
                         + copied.getErrorMessage());
    // The folder this press made holds no copy that was offered.
    fresh.deleteRecursively();
    return std::nullopt;
}

juce::String DragCopy::handOut()
{
    if (dragStarted || ! copy.has_value() || ! copy->file.existsAsFile())
        return {};

    dragStarted = true;
    copy->handedOut = true;
    return dragItemFor (copy->file);
}

void DragCopy::startExternalDrag (juce::Component& source)
{
    if (const auto item = handOut(); item.isNotEmpty())
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ item }, false, &source);
}

void DragCopy::pressEnded()
{
    if (copy.has_value() && ! copy->handedOut)
        letGo();
}

juce::String dragItemFor (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::URL (file).toString (false);
   #else
    return file.getFullPathName();
   #endif
}

} // namespace tessaroon
