// The owner of a software draw context's depth buffer, mask and render
// switches. The context never sets these fields itself: the code that owns
// them writes them directly, as this wrapper does for the drawing tests.
#pragma once
#include "Platform/Imaging/SoftDrawContext.h"

namespace imaging_test {

template <class Context>
class SoftDCOwner : public Context {
 public:
  // The buffer is the context's from now on (it frees it).
  void OwnDepthBuffer(uint16* zBuffer, int32 zPitch) {
    this->m_zBuffer = zBuffer;
    this->m_zPitch = zPitch;
  }
  void SwitchDepthTest(bool on, bool readOnly) {
    this->m_depthOn = on ? 1 : 0;
    this->m_depthReadOnly = readOnly ? 1 : 0;
  }
  void QuantiseDepths(int32 nearDepth, int32 farDepth, int32 shift, uint16 fallback) {
    this->m_depthNear = nearDepth;
    this->m_depthFar = farDepth;
    this->m_depthShift = shift;
    this->m_depthDefault = fallback;
  }
  // An 8-bit image of the surface's size; bytes equal to key let pixels
  // through. Null removes it.
  void UseMask(tq7POffscreen* mask, int32 pitch, int32 key) {
    this->m_pMask = mask;
    this->m_maskPitch = pitch;
    this->m_maskKey = key;
  }
  // Textured polygons with a depth per corner are sampled in perspective.
  void SwitchPerspective(bool on) { this->m_perspectiveOn = on ? 1 : 0; }
  void SwitchShapes(bool on) { this->m_shapesOff = on ? 0 : 1; }
  void SwitchThickEngine(bool on) { this->m_useThickEngine = on ? 1 : 0; }
};

}  // namespace imaging_test
