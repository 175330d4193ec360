#include "standalone/holder/WindowSettingsFile.h"

#include <sys/stat.h>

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
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder " + target.getParentDirectory().getFullPathName());

    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return juce::Result::fail ("cannot write " + temporary.getFile().getFullPathName());

        // The default format: an XML declaration with the encoding "UTF-8", no DTD.
        document.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail (out.getStatus().getErrorMessage());
    }

    // The temporary's destructor removes it when the rename did not happen.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> read (const juce::File& file, const juce::String& rootName)
{
    struct stat info {};

    // Only a regular file is opened: a FIFO would block the reader.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return nullptr;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return nullptr;

    const auto text = in.readEntireStreamAsString();
    auto document = juce::parseXML (text);

    if (document == nullptr || ! document->hasTagName (rootName))
        return nullptr;

    return document;
}

} // namespace tessaroon::standalone::WindowSettingsFile
