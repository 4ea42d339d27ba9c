#include "Engine/Managers/ScaleBar.h"

#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/DString.h"

void CScaleBar::Draw(CSceneMgr* scene) {
  IEngineRenderer* r = scene ? scene->GetRenderer() : nullptr;
  if (!r || scene->GetWorldMapFlag() || !(scene->GetMapScale() > 0)) return;
  tq7PAString text;
  uint8 bar = 0;
  if (!scene->GetScaleBarText(r->GetDisplayDensity(), 0, true, text, bar, kMaxBarPixels) || bar == 0) return;
  const tq7PWString wide(text.GetString());
  const recti& v = r->GetViewportRect();
  const float d = float(r->GetDensityFactor());
  const float x = float(v.left) + kMargin * d, y = float(v.bottom) - kMargin * d;
  const uint32 saved = r->GetColor();
  r->PushState();
  r->DisableState(32);
  r->EnableState(256);
  // the bar with its two end ticks, dark
  r->SetColor(0xFF303030u, 1);
  r->FillRect(rectf(x, y - kBarHeight * d, x + bar, y));
  r->FillRect(rectf(x, y - 3 * kBarHeight * d, x + 2 * d, y));
  r->FillRect(rectf(x + bar - 2 * d, y - 3 * kBarHeight * d, x + bar, y));
  // the text above, dark with a light halo
  // The current view's scale-bar text, once set: its font size, and the
  // text at the bar's left end (0), its right end (2) or its middle.
  int32 font = kFontSize, align = 0;
  CMapService* service = scene->GetCurrentMapService();
  if (service && service->Customization().IsScaleBarTextSet()) {
    font = service->Customization().GetScaleBarFont();
    align = service->Customization().GetScaleBarTextAlign();
  }
  r->SetFontSize(font, false);
  r->SetFontStyle(0);
  r->BeginTextBatch();
  const float textX = align == 0 ? x : (align == 2 ? x + bar : x + bar / 2.0f);
  r->SetTextAlign((align == 0 ? 1 : (align == 2 ? 2 : 4)) | 16);
  r->SetTextPosition(int32(textX), int32(y - 4 * kBarHeight * d));
  r->DrawText(wide.GetString(), 1.0f, 0xFFFFFFFFu);
  r->EndTextBatch();
  r->PopState();
  r->SetColor(saved, 1);
}
