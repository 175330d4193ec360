#pragma once

/** The parameter framework: typed parameters bound to their owners' variables, arranged in a
    tree of groups whose root is the processor the host sees. */

#include "FrameworkCodes.h"
#include "Param.h"
#include "TypeParam.h"
#include "BoolParam.h"
#include "SwitchParam.h"
#include "IntTypeParam.h"
#include "StringParam.h"
#include "ValueMaps.h"
#include "FloatTypeParam.h"
#include "ParamGroup.h"
#include "ParamArray.h"
#include "ChangeActions.h"
#include "MidiControl.h"
#include "PluginProcessor.h"
#include "HostParameter.h"
#include "Presets.h"
#include "XmlNumbers.h"
#include "CheckedXml.h"

namespace PluginParameters
{

/** The location the framework's failure messages start with. */
inline constexpr const char* chiefHeaderPath = __FILE__;

} // namespace PluginParameters
