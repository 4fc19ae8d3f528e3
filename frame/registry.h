// The fixed, ordered table of the module's filter definitions.
#pragma once

#include <cstddef>

#include "platform/plugin_records.h"

// The definition at `index`, or null past the end of the table.
FilterDefinition* RegistryLookup(size_t index);
