/*
 * Looks a depth code up in a three-entry table, answering 0 for null or a code past it.
 */
#include "Engine/Utils/BitmapDepth.h"

namespace {
const int32 kDepths[3] = {24, 16, 32};
}

int32 GetDepthBitsPerPixel(const uint32* code) { return code && *code <= 2 ? kDepths[*code] : 0; }

int32 GetBitmapBitsPerPixel(const tq7Api::IBitmap& bitmap) {
  const uint32 code = uint32(bitmap.GetFormat());
  return GetDepthBitsPerPixel(&code);
}
