// The navigation layout's part in route planning again: a changed route
// setting (the traffic flag) restarts the running guidance or simulation,
// and a roadblock ahead is marked as a detour.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"

namespace tq7CommonUi {

void CTQ7NavLayoutMgr::PlanAgain() {
  m_replan = true;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller ? m_controller->GetNavigation() : nullptr;
  if (navigation) navigation->Restart();
}

void CTQ7NavLayoutMgr::ResetForDetour(int32 mode) {
  m_replan = false;
  m_detour = mode == 1;
}

}  // namespace tq7CommonUi
