/*
 * Builds the product page's address from the configured site root.
 */
#include "editor/ProductWebPage.h"

namespace tessaroon
{

juce::String getProductWebPageUrl()
{
    return juce::String (TESSAROON_WEBSITE) + "tessaroon/";
}

} // namespace tessaroon
