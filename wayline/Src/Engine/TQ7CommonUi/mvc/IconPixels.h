// Icons of the icon database drawn for the Java screens.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IIcon;
}
namespace mvc {
class OffBitmap;
}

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
// The icon object of that database (the installed icon service when the
// engine has none of its own), for the caller to keep and release; null for
// an unknown id or no service.
tq7Api::IIcon* TakeDatabaseIcon(int32 iconId);
// Draws a kept icon into the bitmap (cleared first) with the service that
// gave it; the bitmap's pixels, or null when it could not be drawn.
uint32* RenderDatabaseIcon(tq7Api::IIcon& icon, mvc::OffBitmap& bitmap);
