// The parameter tree's XML form: saving, two-stage loading, bulk apply and reset, and files.

#include "ParamGroup.h"

#include "CheckedXml.h"
#include "MidiControl.h"

#include <limits>

namespace PluginParameters
{

void ParamGroup::saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode)
{
    // With no parent element, nothing is written.
    if (parentElement == nullptr)
        return;

    // A child always gets its own element named xmlName, which is the name loadFromXml later looks
    // up with getChildByName.
    auto* element = ownElement ? parentElement->createNewChildElement (xmlName) : parentElement;

    for (auto& param : params)
        param->saveToXml (element, mode);

    if (! midiControls.isEmpty())
        saveMidiControlsToXml (*element, mode);

    if (recursive)
        for (auto* child : childGroups)
            child->saveToXml (element, true, true, mode);
}

juce::Result ParamGroup::saveToFile (const juce::File& file, bool recursive, const juce::String& dtd, int mode)
{
    // The root element carries the group's name, which loadFromFile checks before staging
    // anything.
    juce::XmlElement element (name);
    saveToXml (&element, false, recursive, mode);

    juce::XmlElement::TextFormat format;
    format.dtd = dtd;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    // The settings folder is made here on a fresh install.
    const auto written = CheckedXml::writeFile (element, format, file);

    // The mark is cleared only on success, and clearing it clears every descendant too.
    if (written.wasOk())
        setNonSavedChanges (false);

    return written;
}

bool ParamGroup::moveFileToTrash (const juce::File& file)
{
    // Answers false without trying the move when the file does not exist.
    return file.exists() && file.moveToTrash();
}

bool ParamGroup::moveFile (const juce::File& from, const juce::File& to)
{
    return from.exists() && from.moveFileTo (to);
}

void ParamGroup::loadFromXml (juce::XmlElement* xml, bool recursive, int mode)
{
    for (auto& param : params)
        param->loadFromXml (xml, mode);

    if (recursive)
        for (auto* child : childGroups)
            child->loadFromXml (xml != nullptr ? xml->getChildByName (child->xmlName) : nullptr, true, mode);

    // Bindings are only staged here; the apply methods commit them.
    loadMidiControlsFromXml (xml, mode);
}

juce::Result ParamGroup::loadFromFile (const juce::File& file, int mode)
{
    // What a juce::String can hold: a larger file is refused by the parser anyway.
    const auto document = CheckedXml::readFile (file, std::numeric_limits<int>::max());

    if (document.result.failed())
        return document.result;

    // A file that is not this group's document must not reset the tree to its defaults.
    if (! document.xml->hasTagName (name))
        return juce::Result::fail (file.getFullPathName() + " holds <" + document.xml->getTagName() + ">, not <" + name + ">");

    // Files are always read recursively.
    loadFromXml (document.xml.get(), true, mode);
    return juce::Result::ok();
}

void ParamGroup::applyLoadedValuesSilently (bool recursive)
{
    beforeBulkChange();
    // Arrays apply only their active entries. The whole apply, including the children, the mark
    // and the binding commit, sits between beforeBulkChange and afterBulkChange.
    forEachBulkParam ([] (Param& p) { p.applyLoadedValue(); });

    if (recursive)
        for (auto* child : childGroups)
            child->applyLoadedValuesSilently (true);

    // Freshly applied values count as saved. Clearing here also clears every descendant.
    setNonSavedChanges (false);
    commitMidiControlChanges();
    afterBulkChange();
}

void ParamGroup::applyLoadedValues (bool force, bool setChanged, bool recursive)
{
    beforeBulkChange();
    forEachBulkParam ([=] (Param& p) { p.applyLoadedValueAndNotify (force, setChanged); });

    if (recursive)
        for (auto* child : childGroups)
            child->applyLoadedValues (force, setChanged, true);

    setNonSavedChanges (false);
    commitMidiControlChanges();
    afterBulkChange();
}

void ParamGroup::resetToDefaultsSilently (bool recursive)
{
    beforeBulkChange();
    forEachBulkParam ([] (Param& p) { p.resetToDefault(); });

    if (recursive)
        for (auto* child : childGroups)
            child->resetToDefaultsSilently (true);

    // Defaults count as an unsaved change, and the mark rises to every ancestor.
    setNonSavedChanges (true);

    // Arrays leave staged bindings uncommitted on reset.
    if (resetCommitsBindings())
        commitMidiControlChanges();

    afterBulkChange();
}

void ParamGroup::resetToDefaults (bool force, bool setChanged, bool recursive)
{
    beforeBulkChange();
    forEachBulkParam ([&] (Param& p)
    {
        // Arrays reset every active entry; other groups reset only parameters loaded with presets.
        if (resetsWithDefaults (p))
            p.resetToDefaultAndNotify (force, setChanged);
    });

    if (recursive)
        for (auto* child : childGroups)
            child->resetToDefaults (force, setChanged, true);

    setNonSavedChanges (true);

    if (resetCommitsBindings())
        commitMidiControlChanges();

    afterBulkChange();
}

} // namespace PluginParameters
