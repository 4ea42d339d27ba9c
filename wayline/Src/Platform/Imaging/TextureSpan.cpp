/*
 * Steps texture coordinates along a row by keeping two numerators and a common denominator that
 * change linearly with x, so that their quotient is the perspective-correct coordinate. A span is
 * set up first and then queried, normally at rising x; queries move the stepping state, so their
 * order matters. Spans with equal end depths skip the divisions, and subdivided ones divide at
 * block ends and interpolate in between.
 */
#include "Platform/Imaging/TextureSpan.h"

void TTextureSpan::SetSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL, int32 vL, int32 uR,
                           int32 vR) {
  m_nLastX = xR;
  m_nWidth = xR - xL;
  m_nCurX = xL;
  m_nEndU = uR;
  m_nEndV = vR;
  const int64 w = m_nWidth;
  if (w != 0 && zL != zR) {
    // 64-bit products: width, depth and coordinate overflow 32 bits easily.
    m_nDenom = w * zR;
    m_nDenomStep = int64(zL) - zR;
    // At xR the numerator has become w * zL * uR over a denominator of w * zL, so the quotient
    // ends on uR. With w = 4, zL = 1, zR = 3, uL = 0 and uR = 8, x = 2 gives 16 / 8 = 2 where
    // linear stepping would give 4.
    m_nUNum = w * zR * uL;
    m_nVNum = w * zR * vL;
    m_nUStep = int64(uR) * zL - int64(uL) * zR;
    m_nVStep = int64(vR) * zL - int64(vL) * zR;
    m_bAffine = 0;
  } else if (w != 0) {
    m_nUNum = int64(uL) * (1 << 20);
    m_nVNum = int64(vL) * (1 << 20);
    m_nUStep = (int64(uR) - uL) * (1 << 20) / w;
    m_nVStep = (int64(vR) - vL) * (1 << 20) / w;
    m_bAffine = 1;
  } else {
    m_nDenom = 1;
    m_nDenomStep = 0;
    m_nUNum = uL;
    m_nVNum = vL;
    m_nUStep = m_nVStep = 0;
    m_bAffine = 0;
  }
  if (m_bSubdivide) {
    m_nExactU = uL;
    m_nExactV = vL;
    m_nExactX = xL;
  }
}

void TTextureSpan::SetSpanF(int32 xL, int32 xR, int32 zL, int32 zR, float uL, float vL, float uR,
                            float vR) {
  m_nCurX = xL;
  if (xR != xL) {
    const int64 w = int64(xR) - xL;
    m_nDenom = w * zR;
    m_nDenomStep = int64(zL) - zR;
    // The product is formed before the cut to an integer, so a fractional start survives: 0.5 with
    // w = 4 and zR = 3 gives 6 over 12.
    m_nUNum = int64(uL * float(w * zR));
    m_nVNum = int64(vL * float(w * zR));
    m_nUStep = int64(float(zL) * uR - float(zR) * uL);
    m_nVStep = int64(float(zL) * vR - float(zR) * vL);
  } else {
    m_nDenom = 1;
    m_nDenomStep = 0;
    m_nUNum = int64(uL);
    m_nVNum = int64(vL);
    m_nUStep = m_nVStep = 0;
  }
}

void TTextureSpan::Advance(int64 pixels) {
  m_nDenom += m_nDenomStep * pixels;
  m_nUNum += m_nUStep * pixels;
  m_nVNum += m_nVStep * pixels;
}

void TTextureSpan::ExactPoint() {
  // A zero denominator keeps the previous exact point.
  if (m_nDenom == 0) return;
  m_nExactU = int32(m_nUNum / m_nDenom);
  m_nExactV = int32(m_nVNum / m_nDenom);
}

namespace {
// Shift toward zero: a negative value is shifted as its magnitude.
int32 ShiftTowardZero(int32 v, int32 s) { return v < 0 ? -((-v) >> s) : v >> s; }
}  // namespace

void TTextureSpan::GetUV(int32 x, int32& u, int32& v) {
  if (x == m_nLastX) {
    u = m_nEndU;
    v = m_nEndV;
    return;
  }
  if (m_bAffine) {
    if (x != m_nCurX) {
      m_nUNum += m_nUStep * (int64(x) - m_nCurX);
      m_nVNum += m_nVStep * (int64(x) - m_nCurX);
    }
    u = int32(m_nUNum >> 20);
    v = int32(m_nVNum >> 20);
    m_nUNum += m_nUStep;
    m_nVNum += m_nVStep;
    m_nCurX = x + 1;
    return;
  }
  if (m_bSubdivide) {
    const int32 d = x - m_nExactX;
    // This close to the end a full block would run past it, so the rest is interpolated between
    // the last exact point and the end coordinates.
    if (x > m_nExactX && m_nLastX - x < m_nSubMask) {
      if (m_nLastX - m_nExactX <= m_nSubLength) {
        const int64 span = int64(m_nLastX) - m_nExactX;
        u = m_nExactU + int32(int64(d) * (int64(m_nEndU) - m_nExactU) / span);
        v = m_nExactV + int32(int64(d) * (int64(m_nEndV) - m_nExactV) / span);
      } else {
        Advance(d);
        ExactPoint();
        m_nExactX = x;
        u = m_nExactU;
        v = m_nExactV;
      }
      return;
    }
    if (x <= m_nCurX) {
      // The mask gives the place in the block even after m_nExactX has moved to the block's far
      // end: from 0, x = 1 moves it to 8, and x = 2 then has d = -6 and k = 2.
      const int32 k = d & m_nSubMask;
      if (k == 0) {
        u = m_nExactU;
        v = m_nExactV;
      } else if (k == 1) {
        m_nPrevU = m_nExactU;
        m_nPrevV = m_nExactV;
        Advance(int64(1) << m_nSubShift);
        ExactPoint();
        m_nDU = ShiftTowardZero(m_nExactU - m_nPrevU, m_nSubShift);
        m_nDV = ShiftTowardZero(m_nExactV - m_nPrevV, m_nSubShift);
        u = m_nPrevU + m_nDU;
        v = m_nPrevV + m_nDV;
        m_nExactX = x + m_nSubMask;
      } else {
        u = m_nPrevU + m_nDU * k;
        v = m_nPrevV + m_nDV * k;
      }
    } else if (x > m_nExactX) {
      Advance(d);
      ExactPoint();
      m_nExactX = x;
      u = m_nExactU;
      v = m_nExactV;
    } else {
      // A skip inside the current block steps back from its far end, as d is negative or zero
      // here.
      u = m_nExactU + m_nDU * d;
      v = m_nExactV + m_nDV * d;
    }
    m_nCurX = x + 1;
    return;
  }
  if (x != m_nCurX) Advance(int64(x) - m_nCurX);
  if (m_nDenom != 0) {
    u = int32(m_nUNum / m_nDenom);
    v = int32(m_nVNum / m_nDenom);
  } else {
    u = m_nEndU;
    v = m_nEndV;
  }
  Advance(1);
  m_nCurX = x + 1;
}
