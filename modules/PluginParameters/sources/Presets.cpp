/*
 * Makes the preset folder, and every file and folder below it, writable for its owner when a
 * Presets group is constructed. Each std::filesystem call takes an error code, so a failing step
 * ends the work or skips an entry instead of throwing.
 */
#include "Presets.h"

#include <filesystem>

namespace PluginParameters
{

namespace fs = std::filesystem;

namespace
{
    void addOwnerWrite (const fs::path& path)
    {
        std::error_code error;

        // symlink_status looks at the link itself. A link, or a failed lookup, is left unchanged,
        // so no file outside the folder is touched.
        if (! fs::is_symlink (fs::symlink_status (path, error)) && ! error)
            fs::permissions (path, fs::perms::owner_write, fs::perm_options::add, error);
    }
}

void makeWritableForOwner (const juce::File& folder)
{
    const fs::path root (folder.getFullPathName().toStdString());
    std::error_code error;

    // A root that is a link, or not a folder, is left entirely alone.
    if (fs::is_symlink (fs::symlink_status (root, error)) || ! fs::is_directory (root, error))
        return;

    addOwnerWrite (root);

    // The iterator does not descend into linked folders; links themselves are skipped.
    for (fs::recursive_directory_iterator it (root, fs::directory_options::skip_permission_denied, error), end;
         ! error && it != end; it.increment (error))
        addOwnerWrite (it->path());
}

Presets::Presets (const juce::File& presetFolder, const juce::String& fileExtension)
    : ParamGroup ("Presets"), folder (presetFolder), extension (fileExtension)
{
    makeWritableForOwner (folder);
}

} // namespace PluginParameters
