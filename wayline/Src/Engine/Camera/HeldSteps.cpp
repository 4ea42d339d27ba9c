// The steps of held zoom, move and camera keys, applied once per frame by
// the engine while their bits are set.
#include "Engine/Camera/MapController.h"

void CMapController::KeyMove(int32 direction) {
  if (m_pCamera) PanStep(direction);
}

void CMapController::ZoomStep(bool in) {
  if (!m_pCamera) return;
  if (in) ZoomInStep(0);
  else ZoomOutStep(0);
}

void CMapController::RotateStep(int32 kind, float step) {
  if (!m_pCamera || kind < 0 || kind > 7) return;
  // the engine grows the step while the key is held
  m_tRotateStep.fCurrent = step;
  switch (kind) {
    case 0: TiltAroundPivotDownStep(); break;
    case 1: TiltAroundPivotUpStep(); break;
    case 2: HeadingAroundPivotLeftStep(); break;
    case 3: HeadingAroundPivotRightStep(); break;
    case 4: TiltDownStep(); break;
    case 5: TiltUpStep(); break;
    case 6: HeadingLeftStep(); break;
    default: HeadingRightStep(); break;
  }
}

void CMapController::SetStepParameters(const double values[9]) {
  TStepAccel* steps[3] = {&m_tPanStep, &m_tZoomStep, &m_tRotateStep};
  for (int32 i = 0; i < 3; ++i)
    *steps[i] = TStepAccel{float(values[3 * i]), float(values[3 * i + 1]), float(values[3 * i + 2])};
}

void CMapController::ResetStepAccel() {
  m_tPanStep = TStepAccel{1, 1, 20};
  m_tZoomStep = TStepAccel{1, 1, 6000000};
  m_tRotateStep = TStepAccel{0.005f, 1, 20};
}
