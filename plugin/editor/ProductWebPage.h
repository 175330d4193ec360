#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** The product's page on the maker's web site: the site the build was configured with
    (TESSAROON_WEBSITE, ending in "/") followed by "tessaroon/". Opened by the About layer's
    "website" button. [any] */
juce::String getProductWebPageUrl();

} // namespace tessaroon
