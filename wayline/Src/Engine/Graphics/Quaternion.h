// Unit quaternions (x, y, z, w; w the scalar part) as four floats: rotation
// matrices in both conventions, axis-angle, product, normalised blend and
// Euler angles. Used to orient the camera, the globe and the car model.
#pragma once
#include "Platform/Imaging/Matrix.h"

// m is a 3x3 row-major matrix (m[3 * r + c]). transposed 1 reads the matrix
// in the transposed convention.
void QuatFromMatrix3(vec4& out, const float* m, int32 transposed);
void QuatFromMatrix3Transposed(vec4& out, const float* m);
// The upper-left 3x3 block of m.
void QuatFromMatrix4(vec4& out, const mat4& m, int32 transposed);
void QuatToMatrix3(const vec4& q, float* out);
// transposed 1 writes the block of QuatToMatrix3, otherwise its transpose.
void QuatToMatrix4(const vec4& q, mat4& out, int32 transposed);
// The axis is used as given (not normalised).
void QuatFromAxisAngle(vec4& out, double angle, const float* axis);
// out = a x b (Hamilton product); out may be a or b.
void QuatMultiply(vec4& out, const vec4& a, const vec4& b);
// (1 - t) a + t b normalised; shortest 1 negates a first when a . b < 0. A
// zero blend is left as it is.
void QuatNlerp(float t, const vec4& a, const vec4& b, vec4& out, int32 shortest);
// Angles about x, y, z in degrees, each in [0, 360).
void QuatToEulerDegrees(const vec4& q, float* out);
