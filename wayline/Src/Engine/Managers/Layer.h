// A map layer: group and position, typed properties, three zoom limits,
// enabled and visible flags, name and legend icon. Prototypes live in the
// built-in layer table; the layer manager works on copies.
#pragma once
#include "Engine/Managers/LayerProperty.h"
#include <ColorSchemeApi.h>
#include "Icon/IconHandles.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

class CLayerIcon;

class CLayer : public tq7Api::scheme::IItem, public tq7Alloc {
 public:
  using tq7Alloc::operator new;
  using tq7Alloc::operator delete;

  enum EProperty {
    eColor0 = 0,
    eColor1,
    eColor2,
    eColor3,
    eLineWidth,
    eFloat0,
    eFloat1,
    eInteger0,
    eInteger1,
    eFont,
    eZoomStepInteger,
  };

  CLayer() {}
  CLayer(const CLayer&) = delete;
  ~CLayer() override;
  // Makes this layer an independent copy of source. False when memory ran
  // out (the layer then has the properties copied so far).
  CLayer& operator=(const CLayer& source);
  bool Assign(const CLayer& source);

  tq7Api::IString& GetName() override;
  tq7Api::scheme::IItem* Item() { return this; }
  tq7Api::IIcon* GetIcon(bool day) override;
  uint32 GetPropertiesCount() const override { return m_nPropCount; }
  // Null past the property count: the index comes from the scheme's clients.
  tq7Api::scheme::IProperty* GetProperty(uint32 i) override { return i < m_nPropCount ? m_ppProps[i] : nullptr; }

  // Property sub of a kind (colours: 0 day, 1 night; per-step kinds: the
  // step), or null when the layer lacks it.
  CLayerProperty* At(uint32 kind, uint32 sub) const;
  CLayerProperty* Property(uint32 i) const { return i < m_nPropCount ? m_ppProps[i] : nullptr; }
  // Takes the array and the icon (both owned from now on).
  void Adopt(CLayerProperty** props, uint32 count, CLayerIcon* icon);
  CLayerIcon* Icon() const { return m_pIcon; }

  uint8 m_group = 0;
  uint8 m_index = 0;
  uint8 m_nPropCount = 0;
  CLayerProperty** m_ppProps = nullptr;
  uint8 m_bEnabled = 0;
  uint8 m_bVisible = 0;
  int32 m_zoomLimits[3] = {0, 0, 0};
  int32 m_defaultZoomLimits[3] = {0, 0, 0};
  uint32 m_nameId = 0;
  CLayerIcon* m_pIcon = nullptr;
  tq7ApiImpl::TStringImpl m_name;
  char m_code[8] = {};

 private:
  void DeleteProperties();
};

// The calls a legend icon makes on a software draw context.
class CIconCanvas {
 public:
  virtual ~CIconCanvas() {}
  virtual void SaveState() = 0;
  virtual void SetPen(int32 style, int32 width, uint32 colour) = 0;
  virtual void SetBrush(int32 style, uint32 colour) = 0;
  virtual void Rectangle(int32 x0, int32 y0, int32 x1, int32 y1) = 0;
  // Puts what was drawn so far into the icon's bitmap.
  virtual void Flush() {}
};


// A 24-bit bitmap in memory that a client hands in.
class CMemoryBitmap : public tq7Api::IBitmap {
 public:
  CMemoryBitmap(int32 w, int32 h) : m_w(w), m_h(h), m_bits(size_t(w) * h * 3, 0) {}
  int32 GetWidth() const override { return m_w; }
  int32 GetHeight() const override { return m_h; }
  int32 GetFormat() const override { return 0; }
  int32 GetRowLength() const override { return m_w * 3; }
  void* GetBits() override { return m_bits.data(); }
  // Colour word (0xAABBGGRR without alpha) of a pixel.
  uint32 Pixel(int32 x, int32 y) const {
    const uint8* p = &m_bits[(size_t(y) * m_w + x) * 3];
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16);
  }

 private:
  int32 m_w, m_h;
  std::basic_string<uint8> m_bits;
};

class CLayerIcon : public tq7Api::IconImpl {
 public:
  explicit CLayerIcon(uint32 id) : tq7Api::IconImpl(id) {}
  ~CLayerIcon() override {}
  int32 Draw(tq7Api::IBitmap& bitmap) override;
  tq7Api::IIcon* Clone() const override { return CloneIcon(); }
  virtual CLayerIcon* CloneIcon() const;
  // Paints with the calls of a draw context (plain icons paint pixels).
  virtual int32 DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap);

  // The colour of a kind with the icon's day flag; false when the layer
  // lacks it.
  bool Colour(uint32 kind, uint32& colour) const;

  CLayer* m_pLayer = nullptr;
  uint8 m_bDay = 1;

 protected:
  void CopyTo(CLayerIcon& other) const {
    other.m_pLayer = m_pLayer;
    other.m_bDay = m_bDay;
  }
};

class CLayerIconOneColor : public CLayerIcon {
 public:
  CLayerIconOneColor(uint32 id, uint8 kind) : CLayerIcon(id), m_kind(kind) {}
  CLayerIcon* CloneIcon() const override;
  int32 DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) override;
  uint8 m_kind;
};

class CLayerIconLetters : public CLayerIconOneColor {
 public:
  CLayerIconLetters(uint32 id, uint8 kind, const char* letters, bool lettersOnly);
  CLayerIcon* CloneIcon() const override;
  int32 DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) override;
  char m_letters[5] = {};
  uint8 m_bLettersOnly = 0;
};

class CLayerIconTwoColors : public CLayerIcon {
 public:
  CLayerIconTwoColors(uint32 id, uint8 first, uint8 second) : CLayerIcon(id), m_first(first), m_second(second) {}
  CLayerIcon* CloneIcon() const override;
  int32 DrawOn(CIconCanvas& canvas, tq7Api::IBitmap& bitmap) override;
  uint8 m_first, m_second;
};
