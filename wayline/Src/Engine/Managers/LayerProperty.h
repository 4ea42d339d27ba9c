// Layer properties: typed values (colour, integer, float, width of a zoom
// step, font item of a zoom step) with default, current, minimum and
// maximum; the built-in default tables of every layer; and the constant
// index that finds a property kind inside a layer's property array.
#pragma once
#include <ColorSchemeApi.h>
#include "Platform/Database/db_record.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Periphery/ApiString.h"

class CLayer;

enum { KNumZoomLevels = 22 };
enum { kLayerGroupCount = 7, kMaxLayersInGroup = 19, kPropertyKindCount = 11 };

// Zoom levels inside width and font values are stored 17 above the public
// level.
enum { kStoredLevelOffset = 17 };

extern const int32 kZoomStepThresholds[KNumZoomLevels];
// Layers per group: roads, routes, GPS, areas, cities, symbols, POIs.
extern const uint32 kLayersInGroup[kLayerGroupCount];

// Position of a kind's first property in a layer's array, -1 for none.
extern const int8 kLayerPropertyIndex[kLayerGroupCount][kMaxLayersInGroup][kPropertyKindCount];

class CValue : public tq7Api::scheme::IValue {
 public:
  enum EType { eUnsigned = 0, eInteger = 1, eFloat = 2, eWidth = 3, eFontItem = 4, eTypeCount = 5 };
  enum { kWrongType = -4 };

  CValue() : a(0), b(0), c(0), type(0) {}
  CValue(const CValue& o) : tq7Api::scheme::IValue(), a(o.a), b(o.b), c(o.c), type(o.type) {}
  CValue& operator=(const CValue& o) {
    a = o.a;
    b = o.b;
    c = o.c;
    type = o.type;
    return *this;
  }
  static CValue Unsigned(uint32 v);
  static CValue Integer(int32 v);
  static CValue Float(float v);
  static CValue Width(float width, float outline, int32 storedLevel);
  static CValue FontItem(float size, int32 storedLevel);

  int32 GetType() const override { return int32(type); }
  int32 GetUnsigned(uint32& out) const override;
  int32 GetInteger(int32& out) const override;
  int32 GetFloat(float& out) const override;
  int32 GetWidth(float& width, float& outline, int32& level) const override;
  int32 GetFontItem(tq7Api::TFont& out) const override;
  int32 SetUnsigned(uint32 v) override;
  int32 SetInteger(int32 v) override;
  int32 SetFloat(float v) override;
  int32 SetWidth(float width, float outline, int32 level) override;
  int32 SetFontItem(const tq7Api::TFont& in) override;

  float FloatA() const;
  float FloatB() const;
  bool operator==(const CValue& o) const { return a == o.a && b == o.b && c == o.c && type == o.type; }

  // The record body of one value: type byte, then the words of the type.
  bool Write(tq7PStream& s) const;
  bool Read(tq7PStream& s);

  uint32 a, b, c, type;
};

struct CLayerPropertyBase {
  uint32 nameId = 0;
  uint32 key = 0;
  CValue defaultValue;
  CValue currentValue;
  CValue minimum;
  CValue maximum;
};

// One built-in record.
typedef CLayerPropertyBase TDefaultLayerProperty;

class CLayerProperty : public tq7Api::scheme::IProperty,
                       public tq7Api::scheme::IRange,
                       public CLayerPropertyBase,
                       public dbrecord,
                       public tq7Alloc {
 public:
  using tq7Alloc::operator new;
  using tq7Alloc::operator delete;

  CLayerProperty() {}
  explicit CLayerProperty(const CLayerPropertyBase& from) : CLayerPropertyBase(from) {}
  ~CLayerProperty() override {}

  tq7Api::IString& GetName() override;
  tq7Api::scheme::IValue& GetDefaultValue() override { return defaultValue; }
  tq7Api::scheme::IValue& GetCurrentValue() override { return currentValue; }
  tq7Api::scheme::IRange& GetRange() override { return *this; }
  int32 Unsupported() override;
  tq7Api::scheme::IValue& GetMinimum() override { return minimum; }
  tq7Api::scheme::IValue& GetMaximum() override { return maximum; }

  // Body: default then current value. Reading keeps a value whose type is
  // not the property's (the record is skipped) and keeps numbers inside
  // the property's range.
  bool read(tq7PStream& stream) override;
  bool write(tq7PStream& stream) override;

  tq7ApiImpl::TStringImpl m_name;

 private:
  bool Accept(const CValue& v) const;
  CValue Clamp(const CValue& v) const;
};

// The default tables, [group][layer] (null for layers without one), and
// each table's record count.
struct TDefaultTables {
  TDefaultLayerProperty** groups[kLayerGroupCount];
};
TDefaultLayerProperty*** BuildDefaultLayerProperties();
void ReleaseDefaultLayerProperties();
// Records of the table of (group, layer); 0 when there is none.
uint32 DefaultLayerPropertyCount(uint32 group, uint32 layer);
bool DefaultLayerPropertyPresent(uint32 group, uint32 layer);
TDefaultLayerProperty*** DefaultLayerProperties();

// Copies the colour and integer values of the layer to its companions in
// the same layer set (layers[group][index]).
void CopyToCompanionLayers(CLayer& layer, CLayer* const* groupLayers);
