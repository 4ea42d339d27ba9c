// Small value types and interfaces of the public engine interface that the
// map layers implement or hand out: strings, bitmaps, font items, icons and
// the colour-scheme editing interfaces. The public interface implementation
// replaces this file with its own headers.
#pragma once
#include <string>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

// A rectangle of the map view as the public interface hands it over
// (screen pixels: left, top, right, bottom).
struct TRect {
  int32 left = 0, top = 0, right = 0, bottom = 0;
};

// A bitmap handed in by a client: pixel format 0 24 bits per pixel, 1 16, 2 32.
class IBitmap {
 public:
  virtual ~IBitmap() {}
  virtual int32 GetWidth() const = 0;
  virtual int32 GetHeight() const = 0;
  virtual int32 GetFormat() const = 0;
  virtual int32 GetRowLength() const = 0;
  virtual void* GetBits() = 0;
};

// One font item: size and zoom level (public form).
struct TFont {
  float size;
  int32 level;
};

struct TSize {
  int32 width, height;
};

// An icon handed out or accepted by the engine. Engine icons report a kind
// tag with a non-zero top byte; others report 0.
class IIcon {
 public:
  virtual ~IIcon() {}
  virtual uint32 GetKind() const { return 0; }
  virtual uint32 GetId() const = 0;
  virtual void CopyFrom(const IIcon&) {}
  virtual int32 Render(IBitmap& bitmap, bool blend) {
    (void)blend;
    return Draw(bitmap);
  }
  virtual int32 RenderWithMask(IBitmap&, IBitmap&, int32) { return -4; }
  virtual TSize GetSize() const { return TSize{0, 0}; }
  virtual void Release() { delete this; }
  virtual IIcon* Clone() const = 0;
  // The record index of a database icon and the engine's own drawing call.
  virtual uint32 GetIndex() const { return GetId() & 0x3FFFFu; }
  virtual int32 Draw(IBitmap&) { return -1; }
};

namespace Icon {
class Service;  // the icon service, Icon/IconService.h
}  // namespace Icon

namespace scheme {

class IValue {
 public:
  virtual ~IValue() {}
  virtual int32 GetType() const = 0;
  virtual int32 GetUnsigned(uint32& out) const = 0;
  virtual int32 GetInteger(int32& out) const = 0;
  virtual int32 GetFloat(float& out) const = 0;
  virtual int32 GetWidth(float& width, float& outline, int32& level) const = 0;
  virtual int32 GetFontItem(TFont& out) const = 0;
  virtual int32 SetUnsigned(uint32 v) = 0;
  virtual int32 SetInteger(int32 v) = 0;
  virtual int32 SetFloat(float v) = 0;
  virtual int32 SetWidth(float width, float outline, int32 level) = 0;
  virtual int32 SetFontItem(const TFont& in) = 0;
};

class IRange {
 public:
  virtual ~IRange() {}
  virtual int32 Unsupported() = 0;
  virtual IValue& GetMinimum() = 0;
  virtual IValue& GetMaximum() = 0;
};

class IProperty {
 public:
  virtual ~IProperty() {}
  virtual IString& GetName() = 0;
  virtual IValue& GetDefaultValue() = 0;
  virtual IValue& GetCurrentValue() = 0;
  virtual IRange& GetRange() = 0;
};

class IItem {
 public:
  virtual ~IItem() {}
  virtual IString& GetName() = 0;
  virtual IIcon* GetIcon(bool day) = 0;
  virtual uint32 GetPropertiesCount() const = 0;
  virtual IProperty* GetProperty(uint32 i) = 0;
};

}  // namespace scheme

class IMapLayers {
 public:
  virtual ~IMapLayers() {}
  virtual int32 GetZoomLimit(int32 group, int32 item) = 0;
  virtual int32 GetDefaultZoomLimit(int32 group, int32 item) = 0;
  virtual int32 SetZoomLimit(int32 group, int32 item, int32 level) = 0;
  virtual int32 GetZoomingZoomLimit(int32 group, int32 item) = 0;
  virtual int32 GetDefaultZoomingZoomLimit(int32 group, int32 item) = 0;
  virtual int32 SetZoomingZoomLimit(int32 group, int32 item, int32 level) = 0;
  virtual int32 GetMovingZoomLimit(int32 group, int32 item) = 0;
  virtual int32 GetDefaultMovingZoomLimit(int32 group, int32 item) = 0;
  virtual int32 SetMovingZoomLimit(int32 group, int32 item, int32 level) = 0;
  virtual int32 LoadVisibilities(const IString& path) = 0;
  virtual int32 SaveVisibilities(const IString& path, bool overwrite) = 0;
};

class IColorScheme {
 public:
  virtual ~IColorScheme() {}
  virtual int32 Load(const IString& path) = 0;
  virtual int32 Save(const IString& path, bool overwrite) = 0;
  virtual int32 GetGroupsCount() = 0;
  virtual IString& GetGroupName(int32 group) = 0;
  virtual int32 GetGroupItemsCount(int32 group) = 0;
  virtual scheme::IItem* GetGroupItem(int32 group, int32 item) = 0;
  virtual void LoadDefault() = 0;
  virtual void ApplyChanges() = 0;
};

}  // namespace tq7Api
