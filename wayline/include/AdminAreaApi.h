// An administrative area found by the step-by-step address search: a
// country (or a region) with the codes the next step searches in, its
// centre, its name and up to five further texts.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ICoordinates;
class IISOCode;
class IString;

class IAdminArea {
 public:
  virtual ~IAdminArea() {}
  virtual void Assign(const IAdminArea& other) = 0;
  virtual int32 GetIdentifier() const = 0;
  virtual void SetIdentifier(int32 value) = 0;
  // The location code of the map search (-1 none; other negative values are
  // special).
  virtual int32 GetLocationId() const = 0;
  virtual void SetLocationId(int32 value) = 0;
  // -2 is special.
  virtual int32 GetAreaValue() const = 0;
  virtual void SetAreaValue(int32 value) = 0;
  virtual int32 GetCountryValue() const = 0;
  virtual void SetCountryValue(int32 value) = 0;
  virtual int32 GetLevel() const = 0;
  virtual void SetLevel(int32 value) = 0;
  // The ISO 3166 alpha-3 code (empty when none is known).
  virtual const IISOCode& GetCountryCode() const = 0;
  virtual void SetCountryCode(const IISOCode& code) = 0;
  virtual const ICoordinates& GetCentre() const = 0;
  virtual void SetCentre(const ICoordinates& centre) = 0;
  virtual const IString& GetName() const = 0;
  virtual void SetName(const IString& name) = 0;
  enum { kTexts = 5 };
  // Further texts 0..4 (an index outside gives an empty text).
  virtual const IString& GetText(int32 index) const = 0;
  virtual void SetText(int32 index, const IString& text) = 0;
  virtual const IString& GetSecondText() const = 0;
  virtual void SetSecondText(const IString& text) = 0;
  virtual int32 GetFlags() const = 0;
  virtual void SetFlags(int32 flags) = 0;
  // The names and texts of the areas above this one, 0..4 (GetText reads
  // the same parent texts); an index outside gives an empty text, never
  // null.
  virtual const IString* GetParentName(int32 index) const = 0;
  virtual const IString* GetParentText(int32 index) const = 0;
  // The two marks the search sets on the area.
  virtual bool GetFirstFlag() const = 0;
  virtual bool GetSecondFlag() const = 0;
  // The order of the search's areas: by identifier, then by location id,
  // both as unsigned numbers (an area made from a country, identifier 0
  // and location id -2, comes after the other areas of identifier 0).
  virtual bool IsLess(const IAdminArea& other) const = 0;
};

}  // namespace tq7Api
