// Texture coordinates along one span of a polygon row: exact perspective,
// perspective divided every eighth pixel with linear steps in between, or
// plain 44.20 stepping when both ends have the same depth.
#pragma once
#include "Platform/TQ7Types.h"

struct TTextureSpan {
  int64 m_nUNum = 0, m_nVNum = 0;
  int64 m_nUStep = 0, m_nVStep = 0;
  int64 m_nDenom = 1, m_nDenomStep = 0;
  int32 m_nCurX = 0;
  int32 m_nExactX = 0;
  int32 m_nLastX = 0;
  int32 m_nWidth = 0;
  int32 m_nPrevU = 0, m_nExactU = 0, m_nPrevV = 0, m_nExactV = 0;
  int32 m_nDU = 0, m_nDV = 0;
  uint8 m_bSubdivide = 0;
  uint8 m_nSubShift = 3;
  int16 m_nSubMask = 7;
  int16 m_nSubLength = 8;
  int32 m_nEndU = 0, m_nEndV = 0;
  uint8 m_bAffine = 0;

  // Division every eighth pixel from the next span on.
  void StartSubdivision() {
    m_bSubdivide = 1;
    m_nSubShift = 3;
    m_nSubMask = 7;
    m_nSubLength = 8;
  }
  void SetSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL, int32 vL, int32 uR, int32 vR);
  void SetSpanF(int32 xL, int32 xR, int32 zL, int32 zR, float uL, float vL, float uR, float vR);
  // Coordinates at x; advances the span.
  void GetUV(int32 x, int32& u, int32& v);

 private:
  void Advance(int64 pixels);
  void ExactPoint();
};

// c wrapped into a period P; a negative c lands on r + P - 1.
inline int32 TQ7WrapTexel(int32 c, int32 period) {
  if (period <= 0) return 0;
  const int32 r = c % period;
  return c < 0 ? r + period - 1 : r;
}
