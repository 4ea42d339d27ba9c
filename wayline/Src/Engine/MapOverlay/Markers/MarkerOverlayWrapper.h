// A picked or listed marker of a marker overlay as the public code holds
// it: the wrapper shares the marker's icon, which owns the marker, so the
// marker stays valid until the last wrapper and the tile holding the icon
// let it go.
#pragma once
#include <new>

#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "MarkerApi.h"
#include "MarkerOverlayApi.h"
#include "Platform/TQ7MemMgr.h"

struct CMarkerOverlayWrapper : public tq7Api::IMarkerWrapper, public tq7Alloc {
  typedef TOverlayPtr<CMarkerOverlayIcon> TIconPtr;

  CMarkerOverlayWrapper() = default;
  explicit CMarkerOverlayWrapper(const TIconPtr& icon) : m_Icon(icon) {}
  CMarkerOverlayWrapper(const CMarkerOverlayWrapper& other)
      : tq7Api::IMarkerWrapper(), tq7Alloc(), m_Icon(other.m_Icon) {}
  CMarkerOverlayWrapper& operator=(const CMarkerOverlayWrapper& other) {
    m_Icon = other.m_Icon;
    return *this;
  }

  // A wrapper of another kind holds no icon of an overlay: this one then
  // holds none either.
  void Assign(const tq7Api::IMarkerWrapper& other) override {
    const CMarkerOverlayWrapper* o = dynamic_cast<const CMarkerOverlayWrapper*>(&other);
    m_Icon = o ? o->m_Icon : TIconPtr();
  }
  uint32_t GetOverlayId() const override {
    CMarkerOverlayManagerPtr manager = m_Icon ? m_Icon->LockManager() : CMarkerOverlayManagerPtr();
    tq7Api::IMarkerOverlay* overlay = manager ? manager->GetOverlay() : nullptr;
    tq7Api::IMarkerOverlayInfo* info = overlay ? overlay->GetInfo() : nullptr;
    return info ? uint32_t(info->GetId()) : 0;
  }
  tq7Api::IMarker* GetMarker() const override { return m_Icon ? m_Icon->GetMarker() : nullptr; }
  tq7Api::IMarkerWrapper* Clone() const override { return new CMarkerOverlayWrapper(*this); }
  void Release() override { delete this; }

  const TIconPtr& GetIcon() const { return m_Icon; }
  // The marker's place (map units); false without a marker.
  bool GetPosition(vec2i& out) const {
    if (!m_Icon) return false;
    out = vec2i(m_Icon->m_X, m_Icon->m_Y);
    return true;
  }
  // The icon's screen rectangle of its last placement; false when it has
  // none (not placed, or its box given back).
  bool GetScreenRect(recti& out) const {
    const IOverlayIcon::TScreenBox* box = m_Icon ? m_Icon->m_pScreenBox : nullptr;
    if (!box || box->x1 <= box->x0 || box->y1 <= box->y0) return false;
    out = recti(int32(box->x0), int32(box->y0), int32(box->x1), int32(box->y1));
    return true;
  }

 private:
  TIconPtr m_Icon;
};
