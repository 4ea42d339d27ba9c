// Icons of the icon database drawn for the Java screens.
#pragma once
#include "Platform/TQ7Types.h"

// The icon drawn into an off-screen bitmap of width x height (32-bit
// pixels); null when the icon id is unknown or the size is refused. The
// pixels stay valid until the next call.
uint32* GetIconPixels(int32 iconId, int32 width, int32 height);
// Frees the bitmap of GetIconPixels.
void ReleaseIconPixels();
// The icon of the services manager's icon database (the engine's own, not
// the test-installed services) drawn as GetIconPixels does; null for an
// unknown id, a refused size or no database.
uint32* GetDatabaseIconPixels(int32 iconId, int32 width, int32 height);
