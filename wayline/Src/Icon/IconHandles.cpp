/*
 * Implements the identity, casting, measuring and stream form of icon handles. A cast passes
 * through GetIIconBase, which rejects foreign icons, and then calls the icon's own virtual
 * accessor; kinds that do not override it fall back to the logging refusal, and a container passes
 * the question on to the icon it holds. Database and file icons carry just an id or a path, so
 * drawing and measuring go to the installed icon service, with fixed answers when there is none.
 */
#include "Icon/IconHandles.h"

#include "Icon/IconService.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

namespace tq7Api {

namespace {
template <class T>
T* Refused(const char* text) {
  // Each base accessor ends here, so asking an icon for a kind it is not leaves a log entry as
  // well as a null.
  TQ7_LOG(TQ7_LOG_ERROR, "%s", text);
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Typed accessors and checked casts

BaseIconImpl* IIconBase::GetBaseIconImpl() {
  return Refused<BaseIconImpl>("<<ERROR>>IIconBase::GetBaseIconImpl() returns NULL");
}
IconImpl* IIconBase::GetIconDbImpl() { return Refused<IconImpl>("<<ERROR>>IIconBase::GetIconDbImpl() returns NULL"); }
IconFileImpl* IIconBase::GetIconFileImpl() {
  return Refused<IconFileImpl>("<<ERROR>>IIconBase::GetIconFileImpl() returns NULL");
}
CIconContainer* IIconBase::GetIconContainer() {
  return Refused<CIconContainer>("<<ERROR>>IIconBase::GetIconContainer() returns NULL");
}
CLaneIcon* IIconBase::GetLaneIcon() { return Refused<CLaneIcon>("<<ERROR>>IIconBase::GetLaneIcon() returns NULL"); }
CTurnAGIcon* IIconBase::GetAGIcon() { return Refused<CTurnAGIcon>("<<ERROR>>IIconBase::GetAGIcon() returns NULL"); }
CSignpostIcon* IIconBase::GetSignpostIcon() {
  return Refused<CSignpostIcon>("<<ERROR>>IIconBase::GetSignpostIcon() returns NULL");
}

IIconBase* IIconBase::GetIIconBase(const IIcon* icon) {
  // Null is an ordinary answer for no icon and is not logged.
  if (!icon) return nullptr;
  // An icon that claims to be an engine icon but is not one is refused too.
  IIconBase* base = (icon->GetKind() >> 24) != 0 ? dynamic_cast<IIconBase*>(const_cast<IIcon*>(icon)) : nullptr;
  // Both a zero top byte in the kind and a failed dynamic_cast arrive here as null.
  if (!base) TQ7_LOG(TQ7_LOG_ERROR, "<<ERROR>>IIconBase::GetIIconBase() - not a TARSEL implementation");
  return base;
}

namespace {
// The checked cast: the icon's own typed accessor after the engine-icon check.
template <class T>
T* Checked(const IIcon* icon, T* (IIconBase::*accessor)()) {
  IIconBase* b = IIconBase::GetIIconBase(icon);
  // The call through the member pointer is still virtual, so the override of the actual icon class
  // answers.
  return b ? (b->*accessor)() : nullptr;
}
}  // namespace

BaseIconImpl* IIconBase::ToBaseIconImpl(const IIcon* i) { return Checked(i, &IIconBase::GetBaseIconImpl); }
IconImpl* IIconBase::ToIconDbImpl(const IIcon* i) { return Checked(i, &IIconBase::GetIconDbImpl); }
IconFileImpl* IIconBase::ToIconFileImpl(const IIcon* i) { return Checked(i, &IIconBase::GetIconFileImpl); }
CLaneIcon* IIconBase::ToLaneIcon(const IIcon* i) { return Checked(i, &IIconBase::GetLaneIcon); }
CTurnAGIcon* IIconBase::ToAGIcon(const IIcon* i) { return Checked(i, &IIconBase::GetAGIcon); }
CSignpostIcon* IIconBase::ToSignpostIcon(const IIcon* i) { return Checked(i, &IIconBase::GetSignpostIcon); }
// The base GetOverlayIcon returns null without logging, so this can be used to ask whether an icon
// is an overlay.
COverlayIcon* IIconBase::ToOverlayIcon(const IIcon* i) { return Checked(i, &IIconBase::GetOverlayIcon); }

// ---------------------------------------------------------------------------
// Named icons

int32 BaseIconImpl::Render(IBitmap& bitmap, bool blend) {
  // An unset id is refused before the service is consulted.
  if (m_id == 0xFFFFFFFFu) return -15;
  if (Icon::Service* service = Icon::InstalledService()) return service->RenderIcon(bitmap, *this, blend);
  return Draw(bitmap);
}

int32 BaseIconImpl::RenderWithMask(IBitmap& colour, IBitmap& mask, int32 flags) {
  if (m_id == 0xFFFFFFFFu) return -15;
  Icon::Service* service = Icon::InstalledService();
  return service ? service->RenderIconWithMask(colour, mask, *this, flags) : -4;
}

TSize IconImpl::GetSize() const {
  // 50 x 50 whenever the icon service cannot tell.
  TSize size{50, 50};
  Icon::Service* service = Icon::InstalledService();
  // A failed call may already have written to size, so a fresh default is returned.
  if (!service || service->GetNaturalSize(size, *this) != 0) return TSize{50, 50};
  return size;
}

int32 IconImpl::ReadFrom(tq7PStream& stream) {
  uint32 id;
  // Reading into a local keeps the present id when the stream runs short.
  if (!stream.ReadUInt32(&id)) return 0;
  m_id = id;
  return 1;
}

int32 IconImpl::WriteTo(tq7PStream& stream) const { return stream.WriteUInt32(m_id) ? 1 : 0; }

int32 IconImpl::GetIconIdForKind(uint32 kind, uint32 modifier) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      // These kinds serve directly as the category number; modifier is ignored.
      return CStaticData::GetCategoryIconResId(kind);
    case 8: return 22051;
    case 11: case 12: case 20: case 65535:
      // Only this group uses modifier, which must be a category below 88.
      TQ7_ASSERT_TEXT(modifier < 88, "modifier < kPOI_NUM_TYPES");
      return CStaticData::GetPoiCategoryResId(modifier);
    case 13: return 6017;
    case 14: case 17: case 18: case 255: return 6008;
    case 15: case 16: return 6029;
    case 21: return 8032;
    case 22: return 8036;
    case 23: return 6005;
    case 24: return 22177;
    case 25: return 22181;
    case 115: return 6035;
    case 116: return 6034;
    default:
      TQ7_ASSERT_TEXT(false, "0");
      // SetFromKind stores this as 0xFFFFFFFF, the id of no icon, which Render refuses.
      return -1;
  }
}

// ---------------------------------------------------------------------------
// File icons

uint32 IconFileImpl::IdOfPath(const tq7PWString& path) {
  // The mask clears the top two bits and the constant sets loader type 2: hash 0xF0000001 becomes
  // 0x30000001 and then 0xB0000001. Bit 30 stays clear, so no path yields the no-icon id.
  // Different paths can share an id.
  return path.IsEmpty() ? 0xFFFFFFFFu : (0x80000000u | (path.Hash() & 0x3FFFFFFFu));
}

// A null path is treated as an empty one whatever length says, which leaves the icon without an
// id.
IconFileImpl::IconFileImpl(const wchar* path, uint32 length) : m_path(path ? path : u"", path ? length : 0) {
  m_id = IdOfPath(m_path);
}

TSize IconFileImpl::GetSize() const {
  TSize size{0, 0};
  Icon::Service* service = Icon::InstalledService();
  // Unlike a database icon, a file icon that cannot be measured reports 0 x 0.
  if (!service || service->GetNaturalSize(size, *this) != 0) return TSize{0, 0};
  return size;
}

int32 IconFileImpl::ReadFrom(tq7PStream& stream) {
  // The unit count is checked against the bytes left and the path limit.
  const uint64 at = stream.GetPosition();
  uint32 units = 0;
  if (!stream.ReadUInt32(&units)) return 0;
  // The count was only peeked at; ReadString has to start at the count again.
  stream.Seek(int64(at), 0);
  // Refusing here keeps an oversized count from reaching ReadString.
  if (units > kMaxPathUnits) return 0;
  tq7PWString path;
  if (!stream.ReadString(path)) return 0;
  // Path and id change together and only after a complete read, so the id keeps matching the path.
  m_path = path;
  m_id = IdOfPath(m_path);
  return 1;
}

int32 IconFileImpl::WriteTo(tq7PStream& stream) const {
  const uint32 n = m_path.GetLength();
  if (!stream.WriteUInt32(n)) return 0;
  // Each unit takes two bytes, so a path of 5 units writes 4 + 10 = 14 bytes, the figure
  // GetSerialSize gives.
  return n == 0 || stream.Write(m_path.GetString(), n * 2) == n * 2 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Container

IIcon* CIconContainer::Clone() const {
  CIconContainer* c = new CIconContainer();
  // The held icon is cloned too, so the two containers never release the same object; an empty
  // container gives an empty clone.
  if (c && m_pIcon) c->Attach(m_pIcon->Clone());
  return c;
}

void CIconContainer::Attach(IIcon* icon) {
  // Attaching the icon already held must not release it, or m_pIcon would be left pointing at a
  // released object.
  if (m_pIcon && m_pIcon != icon) m_pIcon->Release();
  m_pIcon = icon;
}

// Checked forwards: null when empty, else the held icon through the check.
BaseIconImpl* CIconContainer::GetBaseIconImpl() {
  return m_pIcon ? Checked(m_pIcon, &IIconBase::GetBaseIconImpl) : nullptr;
}
IconImpl* CIconContainer::GetIconDbImpl() { return m_pIcon ? Checked(m_pIcon, &IIconBase::GetIconDbImpl) : nullptr; }
// This lets ToIconFileImpl, and with it CommonIconLoader, reach a file icon through its container,
// even a nested one.
IconFileImpl* CIconContainer::GetIconFileImpl() {
  return m_pIcon ? Checked(m_pIcon, &IIconBase::GetIconFileImpl) : nullptr;
}
CLaneIcon* CIconContainer::GetLaneIcon() { return m_pIcon ? Checked(m_pIcon, &IIconBase::GetLaneIcon) : nullptr; }

}  // namespace tq7Api
