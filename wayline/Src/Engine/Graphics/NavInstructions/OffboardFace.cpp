// The controller as the engine's listener of its online data: the traffic
// totals go to the common UI's network provider, the online-mode question
// to the controller's own answer.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

void CNavInstructionsRenderer::OnOnlineDataTotals(int32 sentKiB, int32 receivedKiB) {
  (void)sentKiB;
  if (m_networkProvider) m_networkProvider->OnFirstTrafficTotal(receivedKiB);
}

void CNavInstructionsRenderer::OnTrafficTotals(int32 sentKiB, int32 receivedKiB) {
  (void)sentKiB;
  if (m_networkProvider) m_networkProvider->OnSecondTrafficTotal(receivedKiB);
}

bool CNavInstructionsRenderer::COffboardFace::OnlineModeAction(TOnlineModeAction action,
                                                               const tq7Api::IList<tq7Api::IString>& maps) {
  std::vector<tq7PWString> names;
  for (int i = 0; i < maps.Count(); ++i)
    if (const tq7Api::IString* name = maps.GetAt(i)) names.push_back(tq7PWString(name->GetBuffer(), uint32(name->GetLength())));
  return m_c.OnlineModeAction(action, names);
}
