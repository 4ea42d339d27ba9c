/*
 * Finds the tiles, items and icons of one overlay quadtree that are in view, then draws, labels
 * and picks from them. Init must succeed first; Culling then fills the three visible lists, which
 * DrawItems, AddLabels and Pick read without walking the tree again. Loading, visibility and
 * selection rules are left to the customization object. Alarm queries keep a tile list and a tile
 * counter of their own, apart from the visible ones. Pick depends on the overlap flags and group
 * numbers that AddLabels gives the icons.
 */
#include "Engine/MapOverlay/OverlayQuadtree.h"

#include <cmath>

#include "Engine/MapOverlay/OverlayCanvas.h"
#include "Platform/stl/heap_sort.h"

COverlayQuadtree::~COverlayQuadtree() {}

bool COverlayQuadtree::Init(const TQuadtreeDefinitionPtr& definition, const IQuadtreeCustomizationPtr& customization) {
  if (!definition || !customization) return false;
  m_QuadtreeName.Assign(definition->m_Name.GetString());
  m_RootTile = MakeOverlayTile(*definition, 0, 0, 0);
  if (!m_RootTile) return false;
  // Stored only once the root tile exists, so after a failed first Init the null checks in the
  // other methods still hold them back.
  m_Definition = definition;
  m_Customization = customization;
  return true;
}

// Gives back the tile references that CopyCulling took, so it has to go through the tiles before
// the list is cleared.
void TOverlayCullingSlot::Drop() {
  for (uint32 i = 0; i < tiles.size(); ++i)
    if (tiles[i] && tiles[i]->m_VisibleRefs > 0) --tiles[i]->m_VisibleRefs;
  tiles.clear();
  items.clear();
  icons.clear();
  tiles.clear_failed();
  items.clear_failed();
  icons.clear_failed();
  owner = 0;
}

bool COverlayQuadtree::CopyCulling(TOverlayCullingSlot& slot) const {
  slot.Drop();
  for (uint32 i = 0; i < m_VisibleTiles.size(); ++i) {
    // The reference is added after the append, so a copy that stops early has counted just the
    // tiles it holds and Drop can undo it.
    if (!slot.tiles.push_back(m_VisibleTiles[i])) break;
    if (m_VisibleTiles[i]) ++m_VisibleTiles[i]->m_VisibleRefs;
  }
  for (uint32 i = 0; i < m_VisibleItems.size(); ++i)
    if (!slot.items.push_back(m_VisibleItems[i])) break;
  for (uint32 i = 0; i < m_VisibleIcons.size(); ++i)
    if (!slot.icons.push_back(m_VisibleIcons[i])) break;
  return !slot.failed();
}

// Exchanges the lists alone; the m_VisibleRefs of the tiles stay as they are.
void COverlayQuadtree::SwapCulling(TOverlayCullingSlot& slot) {
  m_VisibleTiles.swap(slot.tiles);
  m_VisibleItems.swap(slot.items);
  m_VisibleIcons.swap(slot.icons);
}

void COverlayQuadtree::Clear() {
  if (m_Customization)
    for (uint32 i = 0; i < m_VisibleTiles.size(); ++i) m_Customization->ReleaseTile(m_VisibleTiles[i], false);
  m_VisibleItems.clear();
  m_VisibleIcons.clear();
  m_VisibleTiles.clear();
}

bool COverlayQuadtree::Culling(bool& flag, const CMapController* controller) {
  (void)flag;
  if (!m_Customization || !m_Definition) return false;
  // Takes back the last frame's reference before the new collection. A tile that a culling slot
  // also holds goes from 2 to 1 and so escapes the release at zero below.
  for (uint32 i = 0; i < m_VisibleTiles.size(); ++i)
    if (m_VisibleTiles[i]->m_VisibleRefs > 0) --m_VisibleTiles[i]->m_VisibleRefs;
  if (!m_Customization->IsVisible()) {
    if (!m_VisibleTiles.empty()) Clear();
    return true;
  }
  CVisibilityUtil visibility(m_Customization->GetHorizonType(false), m_Customization->GetHorizonType(true),
                             controller);
  TQuadtreeView view;
  view.definition = m_Definition;
  view.visibility = &visibility;
  TOverlayTileVector listed;
  // room for as many tiles as the last frame listed: one allocation a frame
  if (!m_VisibleTiles.empty() && !listed.reserve(m_VisibleTiles.size())) listed.clear_failed();
  if (!m_Customization->CollectVisibleTiles(listed, view, m_Customization)) return false;
  // Must run before the swap, while m_VisibleTiles still holds the last frame's tiles.
  for (uint32 i = 0; i < m_VisibleTiles.size(); ++i)
    if (m_VisibleTiles[i]->m_VisibleRefs == 0) m_Customization->ReleaseTile(m_VisibleTiles[i], false);
  m_VisibleTiles.swap(listed);
  m_VisibleItems.clear();
  m_VisibleIcons.clear();
  // A tile that fails to deliver its content does not stop the others; the failure only shows in
  // the result.
  bool ok = true;
  for (uint32 i = 0; i < m_VisibleTiles.size(); ++i) {
    const COverlayQuadtreeTilePtr& tile = m_VisibleTiles[i];
    COverlayQuadtreeTile::EnsureLoaded(tile, m_Customization);
    if (!COverlayQuadtreeTile::CollectVisible(tile, m_Customization, &visibility, m_VisibleItems, m_VisibleIcons))
      ok = false;
  }
  // Sorted after the collection, so items and icons keep the order in which the tiles were listed,
  // not the order of the ids.
  tq7std::heap_sort(m_VisibleTiles, [](const COverlayQuadtreeTilePtr& a, const COverlayQuadtreeTilePtr& b) {
    return a->m_Id < b->m_Id;
  });
  return ok;
}

void COverlayQuadtree::CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context) {
  if (!m_Customization || !m_Definition) return;
  const recti rect = query.GetRect();
  for (uint32 i = 0; i < m_AreaTiles.size(); ++i)
    if (m_AreaTiles[i]->m_AreaRefs > 0) --m_AreaTiles[i]->m_AreaRefs;
  TOverlayTileVector listed;
  if (!m_Customization->CollectTilesInArea(listed, m_Definition, rect)) return;
  // Reached only if the collection succeeded; otherwise the previous area tiles stay listed.
  m_AreaTiles.swap(listed);
  for (uint32 i = 0; i < m_AreaTiles.size(); ++i) {
    COverlayQuadtreeTile::EnsureLoaded(m_AreaTiles[i], m_Customization);
    if (!CheckAlarmIcons(m_AreaTiles[i], query, context)) break;
  }
}

// Degrees from a to b, 0 along positive y and 90 along positive x, since dx is the first argument
// of atan2. An offset of (-10, 0) gives -90, which the last line turns into 270.
int32 COverlayQuadtree::Bearing(const vec2i& a, const vec2i& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  int32 deg = int32(std::atan2(dx, dy) * 180.0 / 3.14159265358979323846);
  return ((deg % 360) + 360) % 360;
}

// Accepts a bearing from 45 degrees below a heading up to, but not including, 45 above it. For
// heading 10, bearing 350 gives 385, so 25, and matches; bearing 55 gives 90 and does not.
bool COverlayQuadtree::HeadingMatches(const IOverlayIcon::THeadings& headings, int32 bearing) {
  for (uint32 i = 0; i < headings.count; ++i) {
    // bearing - (h - 45) in [0, 90) modulo 360
    const int32 off = (((bearing - (headings.values[i] - 45)) % 360) + 360) % 360;
    if (off < 90) return true;
  }
  return false;
}

// Returns false only when the query refuses an icon, which tells the caller to stop looking. Icons
// that fail a test are skipped, and a null tile counts as done.
bool COverlayQuadtree::CheckAlarmIcons(const COverlayQuadtreeTilePtr& tile, IOverlayAlarmQuery& query,
                                       IOverlayAlarmContext& context) {
  if (!tile) return true;
  const recti rect = query.GetRect();
  for (uint32 i = 0; i < tile->m_Icons.size(); ++i) {
    const IOverlayIconPtr& icon = tile->m_Icons[i];
    if (!icon || !icon->MatchesAlarm(query)) continue;
    const vec2i p(icon->m_X, icon->m_Y);
    if (!(rect.left <= p.x && p.x < rect.right && rect.top <= p.y && p.y < rect.bottom)) continue;
    const vec2i ref = query.GetReferencePosition();
    int32 distance = 2147483647;
    if (query.WantsRouteDistance() && context.FollowsRoute()) {
      // Without a route distance the icon is dropped. A failed straight distance instead becomes
      // the largest int32, which passes only if the radius is at least that large.
      if (!context.RouteDistance(p, distance)) continue;
    } else if (!context.StraightDistance(ref, p, distance)) {
      distance = 2147483647;
    }
    if (!(double(distance) <= query.GetRadius())) continue;
    float c = 0, s = 0;
    query.GetDirection(c, s);
    if (!context.IsAhead(ref, p, c, s)) continue;
    const IOverlayIcon::THeadings headings = icon->GetMarkerHeadings();
    // The bearing runs from the icon to the reference position. An icon without headings applies
    // in every direction.
    if (headings.count && !HeadingMatches(headings, Bearing(p, ref))) continue;
    if (!query.Accept(icon, float(distance))) return false;
  }
  return true;
}

bool COverlayQuadtree::DrawItems(const TOverlayDrawContext& draw) {
  IOverlayCanvas* canvas = draw.canvas;
  if (!canvas) return false;
  canvas->BeginBatch(4, 1);
  // Both states are read before they are changed, so that the end of the pass switches off only
  // what was off before. A styleValue above 5 leaves texturing as it was found.
  const bool blendWasOn = canvas->IsStateEnabled(IOverlayCanvas::kBlendState);
  const bool textureWasOn = canvas->IsStateEnabled(IOverlayCanvas::kTextureState);
  canvas->EnableState(IOverlayCanvas::kBlendState);
  if (draw.styleValue <= 5) canvas->EnableState(IOverlayCanvas::kTextureState);
  canvas->BindTexture(draw.lineTexture);
  canvas->SetColour(0xFFFFFFFFu, true);
  for (uint32 i = 0; i < m_VisibleItems.size(); ++i) {
    const IOverlayItemPtr& item = m_VisibleItems[i];
    canvas->SetColour(item->m_Color, true);
    if (!item->Draw(*canvas)) return false;
  }
  canvas->FlushBatch();
  if (!blendWasOn) canvas->DisableState(IOverlayCanvas::kBlendState);
  if (!textureWasOn) canvas->DisableState(IOverlayCanvas::kTextureState);
  if (m_Customization) m_Customization->AfterDrawItems();
  return true;
}

void COverlayQuadtree::UpdateLoadedTiles() {
  if (!m_Customization || !m_Customization->IsVisible()) return;
  for (uint32 i = 0; i < m_VisibleTiles.size(); ++i)
    if (m_VisibleTiles[i]->m_Loaded) m_Customization->UpdateTile(m_VisibleTiles[i]);
}

void COverlayQuadtree::Reset() {
  if (m_Customization) m_Customization->Reset();
}

// ---------------------------------------------------------------------------
// Labels, grouping and picking

namespace {

// Edges count, so boxes that merely touch overlap: one ending at x 10 and one starting at x 10 do.
bool Overlap(const IOverlayIcon::TScreenBox& a, const IOverlayIcon::TScreenBox& b) {
  return a.x1 >= b.x0 && b.x1 >= a.x0 && a.y1 >= b.y0 && b.y1 >= a.y0;
}

IOverlayIcon::TScreenBox BoxOf(IOverlayIcon& icon) {
  IOverlayIcon::TScreenBox* box = icon.GetScreenBox();
  return box ? *box : IOverlayIcon::TScreenBox();
}

}  // namespace

// Compares with the stored view and also updates it, so a second call in the same pass can answer
// differently. Mode 1 always counts as changed. A mode switch or an animation sets the stored
// altitude to 0, which makes the next ordinary view at a real altitude count as changed.
bool COverlayQuadtree::IsViewUnchanged(const TOverlayLabelView& view) {
  const bool modeOne = view.mode == 1;
  if (modeOne != m_ViewState.modeOne) {
    m_ViewState.modeOne = modeOne;
    m_ViewState.altitude = 0;
    return false;
  }
  if (modeOne) return false;
  if (view.animating) {
    m_ViewState.altitude = 0;
    return true;
  }
  // The stored altitude is not refreshed on a match, so slow drift adds up: from 500, a view at
  // 500.0005 is unchanged, but one at 500.002 is not.
  if (std::fabs(view.altitude - m_ViewState.altitude) <= 0.001f && view.sceneFlag == m_ViewState.sceneFlag &&
      view.angleA == m_ViewState.angleA && view.angleB == m_ViewState.angleB)
    return true;
  m_ViewState.altitude = view.altitude;
  m_ViewState.sceneFlag = view.sceneFlag;
  m_ViewState.angleA = view.angleA;
  m_ViewState.angleB = view.angleB;
  return false;
}

bool COverlayQuadtree::AddLabels(IOverlayLabelTarget& labels, const TOverlayLabelView& view) {
  if (!m_Customization) return true;
  const uint32* style = m_Customization->GetLabelStyle();
  const bool unchanged = IsViewUnchanged(view);
  for (uint32 i = 0; i < m_VisibleIcons.size(); ++i) {
    const IOverlayIconPtr& icon = m_VisibleIcons[i];
    if (!icon) continue;
    if (!(icon->m_Flags & IOverlayIcon::kLabelled) && labels.AddOverlayLabel(icon, style)) {
      // A one-shot label leaves the flag unset, so the icon is offered to the label target again
      // in the next pass.
      if (!labels.TakeOneShot()) icon->m_Flags |= IOverlayIcon::kLabelled;
    }
    icon->BeginPass();
    // An unchanged view keeps its group heads, which GroupIcons then respects; a changed one
    // chooses them anew.
    if (!unchanged) icon->m_Flags &= ~uint32(IOverlayIcon::kGroupHead);
  }
  // A changed view numbers its groups from 1 again. (Reset after the
  // grouping, the next pass would hand out numbers the groups still hold.)
  if (!unchanged) m_GroupCounter = 0;
  if (m_Customization->IsGroupingEnabled() && !m_VisibleIcons.empty()) GroupIcons(view.mode);
  return true;
}

// Keeps one icon per group in placed and compares every further icon with those. If A and B
// overlap and C stands apart, A heads group 1, B joins it and C heads group 2. In mode 1 a B of
// higher priority takes over A's place and head flag, with the group number unchanged.
void COverlayQuadtree::GroupIcons(int32 mode) {
  tq7std::vector<IOverlayIcon*> placed;
  const bool modeOne = mode == 1;
  for (uint32 i = 0; i < m_VisibleIcons.size(); ++i) {
    IOverlayIcon* m = m_VisibleIcons[i].get();
    if (!m) continue;
    const bool wasHead = (m->m_Flags & IOverlayIcon::kGroupHead) != 0;
    const IOverlayIcon::TScreenBox box = BoxOf(*m);
    const uint32 priority = m->GetPriority();
    uint32 at = placed.size();
    // The first overlap wins, so an icon touching two groups joins the one placed earlier.
    for (uint32 k = 0; k < placed.size(); ++k)
      if (Overlap(box, BoxOf(*placed[k]))) {
        at = k;
        break;
      }
    if (at < placed.size()) {
      IOverlayIcon* p = placed[at];
      if (!wasHead) m->SetGroup(p->GetGroup());
      m->m_Flags |= IOverlayIcon::kOverlapping;
      p->m_Flags |= IOverlayIcon::kOverlapping;
      if (modeOne && priority > p->GetPriority()) {
        m->m_Flags |= IOverlayIcon::kGroupHead;
        p->m_Flags &= ~uint32(IOverlayIcon::kGroupHead);
        placed[at] = m;
      }
    }
    // A head from the previous pass stays a head with its own number, even when it overlaps
    // another one.
    if (wasHead) {
      placed.push_back(m);
    } else if (at == placed.size()) {
      m->SetGroup(++m_GroupCounter);
      placed.push_back(m);
      m->m_Flags |= IOverlayIcon::kGroupHead;
    }
  }
}

// Picks the drawn icon nearest to the middle of the box, then the icons grouped with it. Having
// nothing to pick counts as success.
bool COverlayQuadtree::Pick(IOverlaySelection* selection, const recti& box, int32 mode) {
  if (!m_Customization) return true;
  const bool icons = m_Customization->CanPickIcons() && !m_VisibleIcons.empty();
  const bool items = m_Customization->CanPickItems() && !m_VisibleItems.empty();
  if (!icons && !items) return true;
  const bool ok = items ? m_Customization->PickItems(selection, box) : true;
  if (!icons) return ok;
  // Widened to 64 bits because the sum of two edges and the squared distances can exceed int32.
  const int64 cx = (int64(box.left) + box.right) / 2, cy = (int64(box.top) + box.bottom) / 2;
  int32 nearest = -1;
  int64 best = 0;
  for (uint32 i = 0; i < m_VisibleIcons.size(); ++i) {
    IOverlayIcon* icon = m_VisibleIcons[i].get();
    if (!icon || !(icon->m_Flags & IOverlayIcon::kDrawn)) continue;
    int32 x = 0, y = 0;
    icon->GetCameraPosition(x, y);
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
    const int64 d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // On equal distance the earlier icon in the list stays.
    if (nearest < 0 || d < best) nearest = int32(i), best = d;
  }
  if (nearest < 0) return ok;
  const IOverlayIconPtr& picked = m_VisibleIcons[uint32(nearest)];
  // The call stands before "&& ok" so that the icon is added even if picking the items failed; the
  // group loop below does likewise.
  bool result = m_Customization->AddPickedIcon(selection, picked, true) && ok;
  if (!m_Customization->IsGroupingEnabled() || !(picked->m_Flags & IOverlayIcon::kOverlapping)) return result;
  const IOverlayIcon::TScreenBox pickedBox = BoxOf(*picked);
  for (uint32 i = 0; i < m_VisibleIcons.size(); ++i) {
    if (int32(i) == nearest || !m_VisibleIcons[i]) continue;
    IOverlayIcon& m = *m_VisibleIcons[i];
    // The drawn flag is not required here, so group members that were not drawn are picked as
    // well.
    bool add = m.GetGroup() == picked->GetGroup();
    if (!add && mode == 0) {
      IOverlayIcon::TScreenBox b = BoxOf(m);
      // An undrawn icon gets 5 pixels more on each side, so 20 to 30 becomes 15 to 35. Only the
      // copy b is widened.
      if (!(m.m_Flags & IOverlayIcon::kDrawn)) b.x0 -= 5, b.y0 -= 5, b.x1 += 5, b.y1 += 5;
      add = Overlap(b, pickedBox);
    }
    if (add) result = m_Customization->AddPickedIcon(selection, m_VisibleIcons[i], false) && result;
  }
  return result;
}
