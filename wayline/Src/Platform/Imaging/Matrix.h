// 4x4 float matrices with OpenGL-style projections, float and integer
// four-vectors (also quaternions) and the cosine of the projection code.
//
// A mat4 is 16 floats indexed row * 4 + column. Every building operation
// takes a `transposed` flag: false keeps points as column vectors with the
// translation in m[3], m[7], m[11]; true stores the same matrix transposed,
// as OpenGL expects it (translation in m[12..14]).
#pragma once
#include "Platform/TQ7Types.h"

struct vec3;
struct mat4;

struct vec4 {
  float x, y, z, w;
  vec4() : x(0), y(0), z(0), w(0) {}
  vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  float operator[](int i) const { return (&x)[i]; }

  // out[j] = sum over i of v[i] * m[i][j] (a row vector times the matrix).
  static void TimesMatrix(vec4& out, const vec4& v, const mat4& m);
  static void Negate(vec4& out, const vec4& v);
  // Divides by the length over all four components; zero stays zero.
  static void Normalize(vec4& v);
  static float Dot(const vec4& a, const vec4& b);
};

struct vec4i {
  int32 x, y, z, w;
  vec4i() : x(0), y(0), z(0), w(0) {}
  vec4i(int32 x_, int32 y_, int32 z_, int32 w_) : x(x_), y(y_), z(z_), w(w_) {}
  vec4i operator+(const vec4i& o) const {
    return vec4i(int32(uint32(x) + uint32(o.x)), int32(uint32(y) + uint32(o.y)),
                 int32(uint32(z) + uint32(o.z)), int32(uint32(w) + uint32(o.w)));
  }
};

struct mat4 {
  float m[16];

  float& operator[](int i) { return m[i]; }
  float operator[](int i) const { return m[i]; }

  static void SetIdentity(mat4& m);
  // The 3x3 row-major block a widened to 4x4 (no translation, m[15] = 1).
  static void FromMat3(mat4& m, const float* a);
  // out = a x b; out may be a or b. Each element adds its four products in
  // order; whole rows at a time so that the compiler can use vectors.
  static void Multiply(mat4& out, const mat4& a, const mat4& b) {
    float r[16];
    for (int i = 0; i < 4; ++i) {
      float row[4];
      for (int j = 0; j < 4; ++j) row[j] = a.m[i * 4] * b.m[j];
      for (int k = 1; k < 4; ++k) {
        const float f = a.m[i * 4 + k];
        for (int j = 0; j < 4; ++j) row[j] += f * b.m[k * 4 + j];
      }
      for (int j = 0; j < 4; ++j) r[i * 4 + j] = row[j];
    }
    for (int i = 0; i < 16; ++i) out.m[i] = r[i];
  }
  static void TransformVec4(vec4& out, const mat4& m, const vec4& v);
  // Projects p: the first three rows divided by the fourth (no check for 0).
  static void TransformPoint(vec3& out, const mat4& m, const vec3& p);
  // The new transformation acts on points before the existing one.
  static void Translate(mat4& m, const vec3& t, bool transposed);
  static void Rotate(mat4& m, const vec4& q, bool transposed);
  static void Scale(mat4& m, const vec3& s, bool transposed);
  static void SetOrtho(mat4& m, float l, float r, float b, float t, float n, float f,
                       bool transposed);
  static void SetFrustum(mat4& m, float l, float r, float b, float t, float n, float f,
                         bool transposed);
  // fovY in degrees.
  static void SetPerspective(mat4& m, float fovY, float aspect, float n, float f, bool transposed);
  // Half-angles from the view axis in degrees.
  static void SetFrustumFromAngles(mat4& m, float up, float down, float right, float left, float n,
                                   float f, bool transposed);
};

// The rotation matrix of the unit quaternion q = (x, y, z, w): upper-left
// 3x3 block, last row and column zero, m[15] = 1; transposed writes the
// transpose of the block.
void QuatToMatrix(const vec4& q, mat4& out, bool transposed);

// Cosine of angle (radians) in double precision, rounded to float. Every
// caller passes accuracy 0; other values give the same result.
float CosF(float angle, int32 accuracy);
