// Process-wide helpers of the common UI's screens: texts by string id, a
// shared empty text and a shared off-screen bitmap, so that the screens can
// hand empty texts and icon pictures to the Java views without allocating
// each time.
#pragma once
#include <ApiString.h>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace mvc {

class CValue;

// A 32-bit picture: the visible area is the whole size; the pixel buffer
// only grows.
struct SharedBitmap {
  int32 width = 0, height = 0;
  int32 visibleWidth = 0, visibleHeight = 0;
  uint32* pixels = nullptr;
  int64 capacity = 0;  // pixels the buffer holds
};

}  // namespace mvc

// The text of a string id in the current language (empty without an engine).
tq7PWString GetLocalizedString(int32 id);
// The shared text, emptied.
tq7Api::IString& GetSharedEmptyString();
// The shared bitmap at that size with every pixel cleared; null for a side
// of 0 or less or above 4096 (the buffer keeps its size then) or when the
// buffer cannot grow.
mvc::SharedBitmap* GetSharedOffBitmap(int32 width, int32 height);
// The icon of the icon database drawn into the shared bitmap at that size:
// its pixels, or null when the icon is unknown or has no valid index, or
// the size is refused. Valid until the shared bitmap's next use.
uint32* RenderIconToBitmap(int32 iconId, int32 width, int32 height);
// The shared value object the screens hand out where a value is asked for
// (made on first use, kept until ReleaseSharedObjects).
mvc::CValue* GetSharedValue();
// Dialog ids apart from the screens' ids.
inline int32 OffsetDialogId(int32 id) { return id + 1000000; }
// Destroys the shared bitmap, text and value (when the screen controller shuts down).
void ReleaseSharedObjects();
