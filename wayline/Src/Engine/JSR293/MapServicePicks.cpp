// What the view's info tool holds, seen through the map service: the
// picked landmarks, the highlights and the
// selected landmark.
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/ViewState.h"

namespace {

// Null when the service is not attached or has no view; the methods below treat that as nothing to
// do.
CInfoToolMgr* InfoToolOf(const TMapViewState* view, bool attached) {
  return attached && view ? view->infoTool : nullptr;
}

}  // namespace

void CMapService::ClearHighlights() {
  if (CInfoToolMgr* tool = InfoToolOf(viewState, m_pContext != nullptr)) tool->HideHighlights();
}

void CMapService::SetSelectedLandmark(const tq7Api::ILandmark* landmark) {
  CInfoToolMgr* tool = InfoToolOf(viewState, m_pContext != nullptr);
  if (!tool) return;
  if (!landmark) {
    tool->SetSelectedLandmark(nullptr);
    return;
  }
  // The copy exists only until this method returns, so the tool has to take what it needs during
  // the call.
  CJSRLandmark copy;
  copy.CopyFrom(*landmark);
  tool->SetSelectedLandmark(&copy);
}

bool CMapService::HasSelectedLandmark() const {
  const CInfoToolMgr* tool = InfoToolOf(viewState, m_pContext != nullptr);
  return tool && tool->HasSelectedLandmark();
}

// Without a tool the result is -17 and out is untouched. Otherwise out is replaced; a missing
// landmark or a failed Add stops with -14 and leaves the entries added so far.
int32 CMapService::GetPickedLandmarks(tq7Api::IList<tq7Api::ILandmark>& out) const {
  const CInfoToolMgr* tool = InfoToolOf(viewState, m_pContext != nullptr);
  if (!tool) return -17;
  out.Clear();
  const auto& picked = tool->Landmarks();
  for (int i = 0; i < picked.Count(); ++i) {
    const tq7Api::ILandmark* landmark = picked.GetAt(i);
    if (!landmark || out.Add(*landmark) != 0) return -14;
  }
  return 0;
}
