/*
 * Counts live scopes per thread, so nested scopes keep the thread marked until the outermost one
 * ends.
 */
#include "engine/processor/AudioThreadScope.h"

namespace tessaroon
{

namespace
{
    thread_local int depth = 0;
}

AudioThreadScope::AudioThreadScope() noexcept
{
    ++depth;
}

AudioThreadScope::~AudioThreadScope()
{
    --depth;
}

bool AudioThreadScope::isActive() noexcept
{
    return depth > 0;
}

} // namespace tessaroon
