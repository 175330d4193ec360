#pragma once

#include "engine/files/DecodedAudio.h"

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** Decodes an Ogg Vorbis stream from its current position with libvorbisfile, keeping at most
    maxChannels channels (all when 0). The stream is read straight through, as a stream that cannot
    seek: the audio is what its packets decode to, never the length the granule position of its
    last page claims. A chained stream ends where a link changes the rate or the channel count. [job] */
DecodedAudio decodeVorbis (juce::InputStream& source, int maxChannels);

} // namespace tessaroon
