/*
 * Decides how long a label lives relative to the map object it names, and computes its fades.
 * Collecting marks the object so that it isn't labelled twice. When the object leaves the view,
 * HoldForFadeOut clears its visible bit but notes whether its label was still in use, and
 * CanBeRemoved then keeps the label until that note is settled. TQ7DropLabelItem asks
 * CanBeRemoved, clears the mark and deletes the item. These flags live in the shared link, node
 * and area records, not in the labels.
 */
#include "Engine/Managers/LabelItems.h"

#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTreeNode.h"

namespace {
// The deadline only moves later, so a short fade can't cut off the refresh of a longer one.
void PushDeadline(int64 end, int64& deadline) {
  if (deadline < end) deadline = end;
}
// Alpha of a fade started at start (-1: none runs, 255); a finished fade is
// reset to -1 and gives its end value.
uint8 Ramp(int64& start, int64 now, int32 duration, bool up) {
  if (start < 0) return 255;
  int64 t = now - start;
  // The end value is given once: a finished fade-out returns 0 in this call and 255 in the next,
  // when no fade runs any more.
  if (t >= duration) {
    start = -1;
    return up ? 255 : 0;
  }
  if (t < 0) t = 0;
  // With a duration of 200, 50 ms gives 63 on the way up and 192 on the way down.
  int64 a = t * 255 / duration;
  return uint8(up ? a : 255 - a);
}
}  // namespace

void TFadeItem::StartFadeOut(int64 now, int64& refreshDeadline) {
  m_nFadeOutStart = now;
  PushDeadline(now + kFadeOutMs, refreshDeadline);
}

void TFadeItem::StartFadeIn(int64 now, int64& refreshDeadline) {
  m_nFadeInStart = now;
  PushDeadline(now + kFadeInMs, refreshDeadline);
}

uint8 TFadeItem::FadeOutAlpha(int64 now) { return Ramp(m_nFadeOutStart, now, kFadeOutMs, false); }

uint8 TFadeItem::FadeInAlpha(int64 now) { return Ramp(m_nFadeInStart, now, kFadeInMs, true); }

TLabelItemBase::~TLabelItemBase() { TQ7ReleaseTileArena(m_spTileData); }

void TLabelItemBase::HoldTile(TTileArena* arena) {
  // The new reference is taken before the old one is released, so holding the same arena again
  // can't free it in between. Null just lets go of the current one.
  if (arena) arena->refs.fetch_add(1, std::memory_order_acq_rel);
  TQ7ReleaseTileArena(m_spTileData);
  m_spTileData = arena;
}

int32 TLabelLink::LayerOfNameKind(uint32 kind) {
  switch (kind) {
    case 1: return kLayerRNRE;
    case 2: return kLayerRNRA;
    case 3: return kLayerRNRN;
    default: return kLayerRNRC;
  }
}

void TLabelLink::ClearCollectedMark() { m_pLink->m_flags &= uint8(~kLF_NamesLabelled); }
void TLabelLink::SetCollectedMark() { m_pLink->m_flags |= kLF_NamesLabelled; }

void TLabelLink::HoldForFadeOut() {
  if (!m_pLink) return;
  // The visible bit must be tested before it is cleared below, as the note depends on its old
  // value.
  if ((m_pLink->m_flags & kLF_Visible) && (m_pLink->m_flags & kLF_NamesLabelled))
    m_pLink->m_extFlags |= kLX_HiddenAfterLabel;
  m_pLink->m_flags &= uint8(~kLF_Visible);
}

// A visible link keeps its label. A hidden one that had no label gives it up at once; otherwise
// the label must be off the screen with no fade-out running.
bool TLabelLink::CanBeRemoved(const TLabelView&) const {
  if (m_pLink->m_flags & kLF_Visible) return false;
  if (!(m_pLink->m_extFlags & kLX_HiddenAfterLabel)) return true;
  if (m_nShown != 0) return false;
  return m_nFadeOutStart == -1;
}

const void* THouseNumberLabel::GetMapObject() const {
  if (m_pLink) return m_pLink;
  return m_pAltObject;
}

void THouseNumberLabel::ClearCollectedMark() {
  if (m_pLink) m_pLink->m_extFlags &= uint16(~kLX_HouseNumbersLabelled);
}

void THouseNumberLabel::SetCollectedMark() {
  if (m_pLink) m_pLink->m_extFlags |= kLX_HouseNumbersLabelled;
}

bool THouseNumberLabel::CanBeRemoved(const TLabelView& view) const {
  // Outside the house number view these labels can go at once. Within it they stay while their
  // link, or else the alternative object, is visible.
  if (!view.IsHouseNumberView()) return true;
  if (m_pLink) return !(m_pLink->m_flags & kLF_Visible);
  return !m_pAltObject || !(m_pAltObject->flags & 1u);
}

void TLabelNode::ClearCollectedMark() { m_pNode->flags &= uint16(~kNF_Labelled); }
void TLabelNode::SetCollectedMark() { m_pNode->flags |= kNF_Labelled; }

void TLabelNode::HoldForFadeOut() {
  if (!m_pNode) return;
  if ((m_pNode->flags & kNF_Visible) && (m_pNode->flags & kNF_LabelPlaced)) m_pNode->flags |= kNF_HiddenWhilePlaced;
  m_pNode->flags &= uint16(~kNF_Visible);
}

bool TLabelNode::IsKeptForFadeOut() const { return m_pNode && (m_pNode->flags & kNF_HiddenWhilePlaced); }

void TLabelNode::SetRecordPlaced(bool placed) {
  if (!m_pNode) return;
  if (placed)
    m_pNode->flags |= kNF_LabelPlaced;
  else
    m_pNode->flags &= uint16(~kNF_LabelPlaced);
  // Either outcome settles the hold set by HoldForFadeOut, after which CanBeRemoved no longer
  // waits for this node.
  m_pNode->flags &= uint16(~kNF_HiddenWhilePlaced);
}

TLabelItemBase::TOrderInfo TLabelNode::GetOrderInfo() const {
  TOrderInfo info;
  info.capital = m_bCapital;
  info.nodeClass = m_nCityKind;
  info.importance = m_nRank;
  return info;
}

TLabelItemBase::TOrderInfo TLabelExt::GetOrderInfo() const {
  TOrderInfo info;
  if (m_pExtItem) {
    info.flags = m_pExtItem->GetLandmarkFlags();
    info.categoryOrder = m_pExtItem->GetCategoryOrder();
  }
  return info;
}

bool TLabelNode::CanBeRemoved(const TLabelView&) const {
  uint16 f = m_pNode->flags;
  // A visible node keeps its label unless m_bGroupFlag2 is set.
  if ((f & kNF_Visible) && m_bGroupFlag2 == 0) return false;
  return !(f & kNF_HiddenWhilePlaced);
}

void TLabelArea::ClearCollectedMark() { m_pArea->m_flags &= uint16(~kAF_Labelled); }
void TLabelArea::SetCollectedMark() { m_pArea->m_flags |= kAF_Labelled; }

void TLabelArea::HoldForFadeOut() {
  if (!m_pArea) return;
  if ((m_pArea->m_flags & kAF_Visible) && (m_pArea->m_flags & kAF_LabelOnScreen))
    m_pArea->m_flags |= kAF_HiddenWhileLabelled;
  m_pArea->m_flags &= uint16(~kAF_Visible);
}

bool TLabelArea::IsKeptForFadeOut() const { return m_pArea && (m_pArea->m_flags & kAF_HiddenWhileLabelled); }

void TLabelArea::SetRecordPlaced(bool placed) {
  if (!m_pArea) return;
  if (placed)
    m_pArea->m_flags |= kAF_LabelOnScreen;
  else
    m_pArea->m_flags &= uint16(~kAF_LabelOnScreen);
  m_pArea->m_flags &= uint16(~kAF_HiddenWhileLabelled);
}

bool TLabelArea::CanBeRemoved(const TLabelView& view) const {
  uint16 f = m_pArea->m_flags;
  // Visibility alone isn't enough here: the view must also show this area type, or the label may
  // go.
  if ((f & kAF_Visible) && view.IsAreaTypeShown(m_nSubType)) return false;
  return !(f & kAF_HiddenWhileLabelled);
}

// On true the item is deleted and the caller must drop its pointer; on false the caller still owns
// it. The mark is cleared before the delete because that needs the item, and it lets the object be
// labelled again later.
bool TQ7DropLabelItem(TLabelItemBase* item, const TLabelView& view) {
  if (!item || !item->GetMapObject() || !item->CanBeRemoved(view)) return false;
  item->ClearCollectedMark();
  delete item;
  return true;
}
