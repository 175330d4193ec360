#pragma once

/** The plain-int codes of the parameter framework's change path and of its XML load and save. */
namespace PluginParameters
{

/** Where a parameter change comes from. */
namespace ChangeSource
{
    constexpr int host = 1;          ///< the host's setParameter
    constexpr int userInterface = 2; ///< the editor, the settings page and incoming MIDI
    constexpr int program = 4;       ///< the program itself: notifications, undo/redo, loads, resets
}

/** What the change path still has to do. */
namespace ChangeOperation
{
    constexpr int notifyOnly = 0;  ///< tell the host and mark the UI; the group is not called
    constexpr int set = 1;         ///< set the normalised value; on a change mark and call the group
    constexpr int notifyGroup = 2; ///< the caller has set the value; call the group and its parent
    constexpr int hostSet = 3;     ///< a host set carried out by a job
}

/** How a change marks the parameter's changedForUi flag. */
namespace UiMark
{
    constexpr int none = 0;
    constexpr int ifChanged = 1;
    constexpr int always = 2;
}

/** Which XML form a load or save works on. */
namespace XmlMode
{
    constexpr int state = 0;  ///< the plug-in state kept by the host
    constexpr int preset = 1; ///< preset-form files such as "DefaultSettings.xml"
}

/** Which saves a parameter takes part in; the factories' saveType argument. */
namespace SaveType
{
    constexpr int none = 0;
    constexpr int all = 1;
    constexpr int stateOnly = 2;
    constexpr int presetsOnly = 3;
}

} // namespace PluginParameters
