// The engine's icon handles: icons of the icon database and of image files
// named by a packed 32-bit id, and a container that owns one icon.
//
// Packed id: bits 30-31 loader type (0 icon database, 2 image file), bits
// 18-29 the database resource (0 = read-only), bits 0-17 the record index;
// -1 is no icon. A file icon's low 30 bits are a hash of its path.
#pragma once
#include <atomic>

#include "Engine/MapOverlay/OverlayIcon.h"
#include <IconApi.h>
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7PStream;
class tq7PBinMem;
class tq7POffscreen;
class CLaneIcon;
class CTurnAGIcon;
class CSignpostIcon;

namespace tq7Api {

class BaseIconImpl;
class IconImpl;
class IconFileImpl;
class CIconContainer;
class COverlayIcon;

// Kind tags (GetKind): 0xFF000000 | kind.
enum : uint32 {
  kIconKindStream = 0xFF000000u,
  kIconKindDb = 0xFF000001u,
  kIconKindFile = 0xFF000002u,
  kIconKindContainer = 0xFF000003u,
  kIconKindGuidance = 0xFF000004u,
  kIconKindOverlay = 0xFF000008u,
};

// An engine icon: typed accessors that answer null (logged) unless the icon
// is of that kind, and checked casts for any IIcon.
class IIconBase : public IIcon {
 public:
  virtual BaseIconImpl* GetBaseIconImpl();
  virtual IconImpl* GetIconDbImpl();
  virtual IconFileImpl* GetIconFileImpl();
  virtual CIconContainer* GetIconContainer();
  virtual CLaneIcon* GetLaneIcon();
  virtual CTurnAGIcon* GetAGIcon();
  virtual CSignpostIcon* GetSignpostIcon();
  virtual COverlayIcon* GetOverlayIcon() { return nullptr; }

  // Null for null; a foreign icon (kind top byte 0) is logged and refused.
  static IIconBase* GetIIconBase(const IIcon* icon);
  static BaseIconImpl* ToBaseIconImpl(const IIcon* icon);
  static IconImpl* ToIconDbImpl(const IIcon* icon);
  static IconFileImpl* ToIconFileImpl(const IIcon* icon);
  static CLaneIcon* ToLaneIcon(const IIcon* icon);
  static CTurnAGIcon* ToAGIcon(const IIcon* icon);
  static CSignpostIcon* ToSignpostIcon(const IIcon* icon);
  static COverlayIcon* ToOverlayIcon(const IIcon* icon);
};

namespace Icon {
class Service;
// The icon service the services manager installed (engine services' icon
// database), or null.
Service* InstalledService();
}  // namespace Icon

// A serialisable engine icon with a packed id. Named icons are drawn and
// measured by the icon service; without one installed an icon draws itself
// (Draw) and cannot be split into colour and mask (-4).
class BaseIconImpl : public IIconBase, public tq7Alloc {
 public:
  BaseIconImpl() = default;
  explicit BaseIconImpl(uint32 id) : m_id(id) {}
  uint32 GetId() const override { return m_id; }
  BaseIconImpl* GetBaseIconImpl() override { return this; }
  int32 Render(IBitmap& bitmap, bool blend) override;
  int32 RenderWithMask(IBitmap& colour, IBitmap& mask, int32 flags) override;
  void SetId(uint32 id) { m_id = id; }
  void CopyId(const IIcon& other) { m_id = other.GetId(); }
  virtual int32 GetSerialKind() const = 0;
  virtual uint32 GetSerialSize() const = 0;
  // Stream form: 1 on success, 0 on a read or write failure.
  virtual int32 ReadFrom(tq7PStream& stream) = 0;
  virtual int32 WriteTo(tq7PStream& stream) const = 0;

 protected:
  uint32 m_id = 0xFFFFFFFFu;
};

class IconImpl : public BaseIconImpl {
 public:
  enum : uint32 { kMaxIndexCount = 0x40000 };
  explicit IconImpl(uint32 id = 0xFFFFFFFFu) : BaseIconImpl(id) {}
  IconImpl(uint32 loaderType, uint32 resource, uint32 index) { SetParts(loaderType, resource, index); }

  uint32 GetKind() const override { return kIconKindDb; }
  void CopyFrom(const IIcon& other) override { CopyId(other); }
  TSize GetSize() const override;
  IIcon* Clone() const override { return new IconImpl(m_id); }
  IconImpl* GetIconDbImpl() override { return this; }
  int32 GetSerialKind() const override { return 0; }
  uint32 GetSerialSize() const override { return 4; }
  int32 ReadFrom(tq7PStream& stream) override;
  int32 WriteTo(tq7PStream& stream) const override;
  virtual void Clear() { m_id = 0xFFFFFFFFu; }

  void SetParts(uint32 loaderType, uint32 resource, uint32 index) {
    m_id = index | loaderType << 30 | resource << 18;
  }
  uint32 GetLoaderType() const { return m_id >> 30; }
  uint32 GetResource() const { return (m_id >> 18) & 0xFFFu; }
  uint32 GetIndex() const override { return m_id & 0x3FFFFu; }
  void SetIndex(uint32 i) { m_id = (m_id & ~0x3FFFFu) | (i & 0x3FFFFu); }
  static uint32 GetMaxIndexCount() { return kMaxIndexCount; }
  // The icon of a search-result kind (the type byte of a search item) and
  // its point-of-interest category; -1 for an unknown kind.
  static int32 GetIconIdForKind(uint32 kind, uint32 modifier);
  int32 SetFromKind(uint32 kind, uint32 modifier) {
    m_id = uint32(GetIconIdForKind(kind, modifier));
    return int32(m_id);
  }
};

// An icon read from an image file named by its path.
class IconFileImpl : public BaseIconImpl {
 public:
  // Paths longer than this are refused when read from a stream.
  enum : uint32 { kMaxPathUnits = 4096 };
  IconFileImpl() = default;
  IconFileImpl(const wchar* path, uint32 length);

  uint32 GetKind() const override { return kIconKindFile; }
  TSize GetSize() const override;
  IIcon* Clone() const override { return new IconFileImpl(*this); }
  IconFileImpl* GetIconFileImpl() override { return this; }
  int32 GetSerialKind() const override { return 1; }
  uint32 GetSerialSize() const override { return 4 + 2 * m_path.GetLength(); }
  int32 ReadFrom(tq7PStream& stream) override;
  int32 WriteTo(tq7PStream& stream) const override;
  void Clear() {
    m_path.Empty();
    m_id = 0xFFFFFFFFu;
  }
  const tq7PWString& GetPath() const { return m_path; }
  // 0x80000000 | the low 30 bits of the path's hash; -1 for an empty path.
  static uint32 IdOfPath(const tq7PWString& path);

 private:
  tq7PWString m_path;
};

// An icon made from image bytes in memory (format 0 BMP, 1 JPEG, 2 PNG,
// 5 CVG; others hold nothing). Clones share the decoded image and the
// vector bytes; the last owner frees them. Its id is always 61440.
class StreamIconImpl : public BaseIconImpl {
 public:
  enum : uint32 { kStreamIconId = 61440 };
  StreamIconImpl(uint32 format, const uint8* data, uint32 size);
  StreamIconImpl(const StreamIconImpl& other);
  StreamIconImpl& operator=(const StreamIconImpl&) = delete;
  ~StreamIconImpl() override;

  uint32 GetKind() const override { return kIconKindStream; }
  uint32 GetId() const override { return kStreamIconId; }
  // Draws the image stretched onto the whole bitmap, or the vector image at
  // the bitmap's size, at the bitmap's own depth: 0, -15 when it holds
  // nothing, -21 when drawing fails.
  int32 Render(IBitmap& bitmap, bool blend) override;
  int32 RenderWithMask(IBitmap&, IBitmap&, int32) override { return -4; }
  TSize GetSize() const override;
  IIcon* Clone() const override { return new StreamIconImpl(*this); }
  // Stream icons are not named icons: the typed accessor refuses them.
  BaseIconImpl* GetBaseIconImpl() override { return IIconBase::GetBaseIconImpl(); }
  int32 GetSerialKind() const override { return 5; }
  uint32 GetSerialSize() const override;
  int32 ReadFrom(tq7PStream&) override { return 0; }
  int32 WriteTo(tq7PStream&) const override { return 0; }

  const tq7POffscreen* GetImage() const { return m_image.object; }
  bool HasVectorData() const { return m_vector.object != nullptr; }

 private:
  template <class T>
  struct Shared {
    std::atomic<uint32>* count = nullptr;
    T* object = nullptr;
    void Acquire(const Shared& other);
    void Drop();
  };
  Shared<tq7POffscreen> m_image;
  Shared<tq7PBinMem> m_vector;
};

// A database icon that adapts a map-overlay icon: the overlay gives its id
// and its ready-made image (not owned).
class COverlayIcon : public IconImpl {
 public:
  explicit COverlayIcon(IOverlayIcon* overlay)
      : IconImpl(overlay ? overlay->GetIconId() : 0xFFFFFFFFu), m_pOverlay(overlay) {}
  uint32 GetKind() const override { return kIconKindOverlay; }
  IIcon* Clone() const override { return new COverlayIcon(m_pOverlay); }
  IconImpl* GetIconDbImpl() override { return nullptr; }
  COverlayIcon* GetOverlayIcon() override { return this; }
  bool IsImageReady() const { return m_pOverlay && m_pOverlay->IsImageReady(); }
  tq7POffscreen* GetImage() const { return m_pOverlay ? m_pOverlay->GetImage() : nullptr; }
  IOverlayIcon* GetOverlay() const { return m_pOverlay; }

 private:
  IOverlayIcon* m_pOverlay;
};

// Owns at most one icon and forwards to it.
class CIconContainer : public IIconBase, public tq7Alloc {
 public:
  CIconContainer() = default;
  ~CIconContainer() override { Attach(nullptr); }
  CIconContainer(const CIconContainer&) = delete;
  CIconContainer& operator=(const CIconContainer&) = delete;

  uint32 GetKind() const override { return kIconKindContainer; }
  uint32 GetId() const override { return m_pIcon ? m_pIcon->GetId() : 0xFFFFFFFFu; }
  void CopyFrom(const IIcon& other) override { Attach(other.Clone()); }
  int32 Render(IBitmap& bitmap, bool blend) override { return m_pIcon ? m_pIcon->Render(bitmap, blend) : -11; }
  int32 RenderWithMask(IBitmap& colour, IBitmap& mask, int32 flags) override {
    return m_pIcon ? m_pIcon->RenderWithMask(colour, mask, flags) : -11;
  }
  TSize GetSize() const override { return m_pIcon ? m_pIcon->GetSize() : TSize{0, 0}; }
  IIcon* Clone() const override;
  BaseIconImpl* GetBaseIconImpl() override;
  IconImpl* GetIconDbImpl() override;
  IconFileImpl* GetIconFileImpl() override;
  CIconContainer* GetIconContainer() override { return this; }
  CLaneIcon* GetLaneIcon() override;
  // Takes ownership of icon (null empties the container).
  void Attach(IIcon* icon);
  IIcon* Held() const { return m_pIcon; }

 private:
  IIcon* m_pIcon = nullptr;
};

}  // namespace tq7Api
