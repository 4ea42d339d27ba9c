// The base record of every waypoint: position in map units, icon, reference
// number, 18 texts with one spare, flags and user data.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class CBaseWaypoint : public tq7Alloc {
 public:
  enum { kTexts = 18 };
  enum : uint8 { eFlagUpdateTexts = 0x01, eFlagRenumber = 0x02 };

  CBaseWaypoint() : m_vPosition(TQ7INT_MAX, TQ7INT_MAX), m_nIconId(TQ7INT_MAX), m_nRefId(-1) {}
  // The copy goes through the source's accessors; the spare text is not copied.
  CBaseWaypoint(const CBaseWaypoint& other) : CBaseWaypoint() { CopyBase(other); }
  CBaseWaypoint& operator=(const CBaseWaypoint& other) {
    if (this != &other) CopyBase(other);
    return *this;
  }
  virtual ~CBaseWaypoint() {}

  virtual const vec2i& GetPosition() const { return m_vPosition; }
  virtual void SetPosition(const vec2i& p) { m_vPosition = p; }
  // (x, 0, y); returns y.
  virtual int32 GetPosition3(vec3i& out) const {
    out = vec3i(m_vPosition.x, 0, m_vPosition.y);
    return m_vPosition.y;
  }
  virtual void SetPosition3(const vec3i& p) { m_vPosition = vec2i(p.x, p.z); }
  // The first value is the waypoint's icon id, the second its reference
  // number; each is stored as the caller hands it over.
  virtual const int32* GetValueAddress() const { return &m_nIconId; }
  virtual void SetValue(uint32 value) { m_nIconId = int32(value); }
  virtual int32 GetData() const { return m_nRefId; }
  virtual void SetData(uint32 value) { m_nRefId = int32(value); }
  virtual const tq7PWString& GetText(uint32 i) const { return i < kTexts ? m_arrTexts[i] : m_arrTexts[kTexts]; }
  virtual void SetText(uint32 i, const tq7PWString& text) {
    if (i < kTexts) m_arrTexts[i] = text;
  }
  virtual int32 GetLinkTileId() const { return -1; }
  virtual int32 GetLinkId() const { return -1; }

  // Back to the values of a new waypoint.
  void ResetBase() { CopyBase(CBaseWaypoint()); }

  vec2i m_vPosition;
  int32 m_nIconId;
  int32 m_nRefId;
  tq7PWString m_arrTexts[kTexts + 1];
  uint8 m_nWptFlags = 0;
  int32 m_nUserData = 0;

 private:
  void CopyBase(const CBaseWaypoint& other) {
    SetPosition(other.GetPosition());
    SetValue(uint32(*other.GetValueAddress()));
    for (uint32 i = 0; i <= kTexts; ++i) SetText(i, other.GetText(i));
    m_nWptFlags = other.m_nWptFlags;
    m_nRefId = other.m_nRefId;
    m_nUserData = other.m_nUserData;
  }
};
