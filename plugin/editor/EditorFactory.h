#pragma once

namespace tessaroon
{

/** Makes MyPluginProcessor::createEditor return the skinned editor (MyPluginUi). Called once at
    start-up by the plug-in's factory and by the program, before any editor is made. [any] */
void installEditorFactory();

} // namespace tessaroon
