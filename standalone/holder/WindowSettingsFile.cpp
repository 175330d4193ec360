/*
 * Places the window settings file under the user's Documents folder and reads and writes it
 * through CheckedXml, adding only the check that the root element has the expected name.
 */
#include "standalone/holder/WindowSettingsFile.h"

namespace tessaroon::standalone::WindowSettingsFile
{

juce::File location()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tessaroon")
        .getChildFile ("Standalone")
        .getChildFile ("WindowSettings.xml");
}

juce::Result write (const juce::XmlElement& document, const juce::File& target)
{
    // The default format: an XML declaration with the encoding "UTF-8", no DTD.
    return PluginParameters::CheckedXml::writeFile (document, juce::XmlElement::TextFormat(), target);
}

PluginParameters::CheckedXml::FileDocument read (const juce::File& file, const juce::String& rootName)
{
    // No file, as on a first start, gives a document without XML, so the caller opens default
    // devices and loads nothing else.
    if (! file.exists())
        return {};

    auto document = PluginParameters::CheckedXml::readFile (file, maxBytes);

    // A file that parses but has another root, such as <Foo> where <TessaroonStandalone> is
    // expected, is turned into a failed result without XML.
    if (document.xml != nullptr && ! document.xml->hasTagName (rootName))
        return { nullptr, juce::Result::fail (file.getFullPathName() + " holds <" + document.xml->getTagName()
                                              + ">, not <" + rootName + ">") };

    return document;
}

} // namespace tessaroon::standalone::WindowSettingsFile
