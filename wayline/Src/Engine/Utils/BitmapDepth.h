// Bits per pixel of a client bitmap's colour-depth code (0: 24, 1: 16, 2: 32).
#pragma once
#include <BitmapApi.h>
#include "Platform/TQ7Types.h"

// 0 for a code above 2 (compared unsigned).
int32 GetDepthBitsPerPixel(const uint32* code);
int32 GetBitmapBitsPerPixel(const tq7Api::IBitmap& bitmap);
