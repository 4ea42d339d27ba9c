// A polyline as separate quads: four vertices per segment (its start's two
// sides, then its end's), in camera units (map units x 32), for drawing as
// one triangle strip per segment.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

// For count >= 2 points writes 4 (count - 1) vertices at width (map units;
// each side width / 2 from the line) into vertices and sets vertexCount;
// fewer points write nothing and set it to 0. Points are in map units
// unless pointsInCameraUnits. With texture (two floats a vertex), each
// segment gets (0, a), (1, a), (0, b), (1, b), where b = a + the segment's
// length (x times longitudeScale) / (2 width x 32 x 4), the last b rounded
// to a whole number. A segment of length 0 gets its start point four times.
void BuildLineQuads(const vec2i* points, uint32 count, float width, uint32& vertexCount, vec2i* vertices,
                    float* texture, bool pointsInCameraUnits, float longitudeScale = 1.0f);
