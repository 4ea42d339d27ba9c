// Editing the look of a map view: the colour scheme offers the map layers
// as groups of items, each with typed properties (a default value, the
// current value and a range).
#pragma once
#include <cstdint>

#include "ApiString.h"
#include "BitmapApi.h"
#include "IconApi.h"

namespace tq7Api {

namespace scheme {

// The getters deliver the value through their out-parameters; the returned int32_t is separate and
// must not be taken for the value, even in GetInteger.
class IValue {
 public:
  virtual ~IValue() {}
  virtual int32_t GetType() const = 0;
  virtual int32_t GetUnsigned(uint32_t& out) const = 0;
  virtual int32_t GetInteger(int32_t& out) const = 0;
  virtual int32_t GetFloat(float& out) const = 0;
  virtual int32_t GetWidth(float& width, float& outline, int32_t& level) const = 0;
  virtual int32_t GetFontItem(TFont& out) const = 0;
  virtual int32_t SetUnsigned(uint32_t v) = 0;
  virtual int32_t SetInteger(int32_t v) = 0;
  virtual int32_t SetFloat(float v) = 0;
  virtual int32_t SetWidth(float width, float outline, int32_t level) = 0;
  virtual int32_t SetFontItem(const TFont& in) = 0;
};

// Both bounds are IValue objects, so they are read through the same typed accessors as the value
// they limit.
class IRange {
 public:
  virtual ~IRange() {}
  virtual int32_t Unsupported() = 0;
  virtual IValue& GetMinimum() = 0;
  virtual IValue& GetMaximum() = 0;
};

// Has no setter of its own: an edit goes through the IValue that GetCurrentValue returns by
// reference.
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
  // Returned by pointer, unlike the name, so null is possible; day selects which icon is wanted.
  virtual IIcon* GetIcon(bool day) = 0;
  virtual uint32_t GetPropertiesCount() const = 0;
  virtual IProperty* GetProperty(uint32_t i) = 0;
};

}  // namespace scheme

class IColorScheme {
 public:
  virtual ~IColorScheme() {}
  virtual int32_t Load(const IString& path) = 0;
  virtual int32_t Save(const IString& path, bool overwrite) = 0;
  virtual int32_t GetGroupsCount() = 0;
  virtual IString& GetGroupName(int32_t group) = 0;
  virtual int32_t GetGroupItemsCount(int32_t group) = 0;
  // The item index counts within its group, so its bound is GetGroupItemsCount for that same
  // group. Edits start here, going on through GetProperty and GetCurrentValue to a setter.
  virtual scheme::IItem* GetGroupItem(int32_t group, int32_t item) = 0;
  // Unlike Load, gives the caller no result to test.
  virtual void LoadDefault() = 0;
  virtual void ApplyChanges() = 0;
};

}  // namespace tq7Api
