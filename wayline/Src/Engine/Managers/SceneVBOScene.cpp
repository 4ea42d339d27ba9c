/*
 * Answers the vertex-buffer builders' questions about visibility, widths and colours from the
 * parts the scene last set. A part may be null, and each query then falls back to a fixed answer:
 * layers and tiles are visible, widths are 0 and colours are opaque black.
 */
#include "Engine/Managers/SceneVBOScene.h"

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"

namespace {
enum { kRoadClasses = 11, kAreaPasses = 16 };
}  // namespace

bool CSceneVBOScene::IsLayerVisible(int32 group, int32 index) {
  if (!m_parts.layers) return true;
  // Negative numbers are refused before the casts, which would turn them into huge indexes.
  return group >= 0 && index >= 0 && m_parts.layers->IsVisible(uint32(group), uint32(index));
}

float CSceneVBOScene::GetLineWidth(int32 group, int32 index, int32 flag) {
  if (!m_parts.styles) return 0.0f;
  return m_parts.styles->GetLineWidth(group, index,
                                      flag ? CRenderStyleMgr::eOutline : CRenderStyleMgr::eFill);
}

uint32 CSceneVBOScene::Colour(int32 entry) const {
  if (!m_parts.colours || entry < 0 || entry >= kColourCount) return 0xFF000000u;
  return m_parts.colours[entry];
}

uint32 CSceneVBOScene::GetRoadColour(int32 kind, int32 cls) {
  switch (kind) {
    case 0:  // casing: the outline colour of the class's road layer
      // Class 3 takes entry 16 here and entry 5 as fill; classes outside 0 to 10 share the tunnel
      // colour.
      return cls >= 0 && cls < kRoadClasses ? Colour(kRoadSecondSet + cls) : Colour(kTunnelColour);
    case 1:  // fill
      return cls >= 0 && cls < kRoadClasses ? Colour(kRoadFirstSet + cls) : Colour(kTunnelColour);
    case 2:
      return Colour(kTunnelColour);
    default:
      return Colour(kMarkedCasingColour);
  }
}

uint32 CSceneVBOScene::GetAreaColour(int32 pass) {
  // Pass 15 reads entry 39, the last of the table.
  if (pass >= 0 && pass < kAreaPasses) return Colour(kAreaColours + pass);
  // beyond the passes: the colour of that area layer itself
  uint32 c = 0;
  if (m_parts.layers && pass >= 0 &&
      m_parts.layers->GetLayerColor(CLayerMgr::eAreas, uint32(pass), false, c, CLayer::eColor1))
    return c;
  return 0xFF000000u;
}

bool CSceneVBOScene::IsRectVisible(const recti& rect) {
  return !m_parts.controller || m_parts.controller->IsRectVisible(rect, false);
}
