// Image decoders into an off-screen bitmap: PNG (libpng), JPEG
// (libjpeg-turbo), BMP and TGA, each from a block of encoded bytes. The
// bitmap gets the requested depth (0: 24); the pixel bytes are in R, G, B(,
// A) order, top row first. 8 bits keep palette indices with the colour table.
// Each returns 1 on success and 0 when the data are not an image it can read.
#pragma once
#include "Platform/Imaging/Offscreen.h"

int32 tq7LoadPNGFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel);
int32 LoadJPGFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel);
int32 LoadBMPFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel);
int32 LoadTGAFromMemory(tq7POffscreen& bitmap, const uint8* data, uint32 size, int32 bitsPerPixel);
