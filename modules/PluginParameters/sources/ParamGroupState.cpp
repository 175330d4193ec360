// The parameter tree's XML form: saving, two-stage loading, bulk apply and reset, and files.

#include "ParamGroup.h"

#include "CheckedXml.h"
#include "MidiControl.h"

namespace PluginParameters
{

void ParamGroup::saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode)
{
    if (parentElement == nullptr)
        return;

    auto* element = ownElement ? parentElement->createNewChildElement (xmlName) : parentElement;

    for (auto& param : params)
        param->saveToXml (element, mode);

    if (! midiControls.isEmpty())
        saveMidiControlsToXml (*element, mode);

    if (recursive)
        for (auto* child : childGroups)
            child->saveToXml (element, true, true, mode);
}

bool ParamGroup::saveToFile (const juce::File& file, bool recursive, const juce::String& dtd, int mode)
{
    juce::XmlElement element (name);
    saveToXml (&element, false, recursive, mode);

    // Nothing else creates the settings folder on a fresh install.
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement::TextFormat format;
    format.dtd = dtd;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    if (! element.writeTo (file, format))
        return false;

    setNonSavedChanges (false);
    return true;
}

bool ParamGroup::moveFileToTrash (const juce::File& file)
{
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

    loadMidiControlsFromXml (xml, mode);
}

bool ParamGroup::loadFromFile (const juce::File& file, int mode)
{
    if (! file.existsAsFile())
        return false;

    const auto xml = CheckedXml::parseFile (file);

    // A file that is not this group's document (or not valid UTF-8) must not reset the tree to
    // its defaults.
    if (xml == nullptr || ! xml->hasTagName (name))
        return false;

    loadFromXml (xml.get(), true, mode);
    return true;
}

void ParamGroup::applyLoadedValuesSilently (bool recursive)
{
    beforeBulkChange();
    forEachBulkParam ([] (Param& p) { p.applyLoadedValue(); });

    if (recursive)
        for (auto* child : childGroups)
            child->applyLoadedValuesSilently (true);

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

    setNonSavedChanges (true);

    if (resetCommitsBindings())
        commitMidiControlChanges();

    afterBulkChange();
}

void ParamGroup::resetToDefaults (bool force, bool setChanged, bool recursive)
{
    beforeBulkChange();
    forEachBulkParam ([&] (Param& p)
    {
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
