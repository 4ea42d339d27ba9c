// The space of the volume that holds a path.
#pragma once
#include "Platform/TQ7Types.h"

// kind 0: bytes available to the application, 1: total bytes, on the volume
// of path (or of its nearest existing parent); all bits set on failure.
extern "C" uint64 TQ7VolumeSpace(const wchar* path, int32 kind);
