// The label of an overlay icon (a traffic event, a marker) in the label
// manager's list: at the icon's position, in the layer of its owner's label
// style. While it exists the icon carries its labelled bit; its
// destruction clears the bit, so the next label pass makes a new label for
// an icon still in view. An overlay label lives one pass: the label pass
// drops it and makes labels for the icons then in view.
#pragma once
#include "Engine/Managers/LabelItems.h"
#include "Engine/MapOverlay/OverlayIcon.h"
#include "Engine/MapOverlay/OverlayTile.h"

class TOverlayLabel : public TLabelItemBase, public TLabelText {
 public:
  TOverlayLabel(const IOverlayIconPtr& icon, const uint32* style) : m_Icon(icon) {
    if (icon) {
      int32 x = 0, y = 0;
      icon->GetCameraPosition(x, y);
      m_WorldPos = vec2i(x, y);
    }
    m_bWorldUnits = 1;
    m_nLayer = style ? int32(style[0]) : kLayerOVR0;
    m_nSubType = style ? int32(style[1]) : 0;
  }
  ~TOverlayLabel() override {
    if (m_Icon) m_Icon->m_Flags &= ~uint32(IOverlayIcon::kLabelled);
  }

  const IOverlayIconPtr& GetIcon() const { return m_Icon; }
  const void* GetMapObject() const override { return m_Icon.get(); }
  void ClearCollectedMark() override { ClearObjectFlag(); }
  void SetCollectedMark() override { SetObjectFlag(); }
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView&) const override { return true; }
  void DetachMapObject() override {}
  void SetObjectFlag() override {
    if (m_Icon) m_Icon->m_Flags |= IOverlayIcon::kLabelled;
  }
  void ClearObjectFlag() override {
    if (m_Icon) m_Icon->m_Flags &= ~uint32(IOverlayIcon::kLabelled);
  }
  // A suppressed icon is not drawn.
  bool TestObjectFlag() const override { return !m_Icon || (m_Icon->m_Flags & IOverlayIcon::kSuppressed) != 0; }
  void SetHighlighted(bool on) {
    if (!m_Icon) return;
    if (on) m_Icon->m_Flags |= IOverlayIcon::kHighlighted;
    else m_Icon->m_Flags &= ~uint32(IOverlayIcon::kHighlighted);
  }
  bool IsHighlighted() const { return m_Icon && (m_Icon->m_Flags & IOverlayIcon::kHighlighted) != 0; }

 private:
  IOverlayIconPtr m_Icon;
};
