// The engine's administrative area behind tq7Api::IAdminArea, and the turn
// of an administrative-area result of the map search into one.
#pragma once
#include "AdminAreaApi.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7ApiImpl {

class TAdminAreaImpl : public tq7Api::IAdminArea, public tq7Alloc {
 public:
  TAdminAreaImpl() {}
  TAdminAreaImpl(const TAdminAreaImpl& other) : tq7Api::IAdminArea(), tq7Alloc() { Assign(other); }
  // The area of a country: identifier 0, location id -2 and the code's
  // packed value (first letter in the low byte).
  explicit TAdminAreaImpl(const tq7Api::IISOCode& country) : m_id(0), m_locationId(-2) {
    m_code.Assign(country);
    m_country = int32(m_code.GetCode());
  }
  TAdminAreaImpl& operator=(const TAdminAreaImpl& other) {
    Assign(other);
    return *this;
  }
  void Assign(const tq7Api::IAdminArea& other) override;
  void CopyFrom(const tq7Api::IAdminArea& other) { Assign(other); }
  int32 GetIdentifier() const override { return m_id; }
  void SetIdentifier(int32 value) override { m_id = value; }
  int32 GetLocationId() const override { return m_locationId; }
  void SetLocationId(int32 value) override { m_locationId = value; }
  int32 GetAreaValue() const override { return m_area; }
  void SetAreaValue(int32 value) override { m_area = value; }
  int32 GetCountryValue() const override { return m_country; }
  void SetCountryValue(int32 value) override { m_country = value; }
  int32 GetLevel() const override { return m_level; }
  void SetLevel(int32 value) override { m_level = value; }
  const tq7Api::IISOCode& GetCountryCode() const override { return m_code; }
  void SetCountryCode(const tq7Api::IISOCode& code) override { m_code.Assign(code); }
  const tq7Api::ICoordinates& GetCentre() const override { return m_centre; }
  void SetCentre(const tq7Api::ICoordinates& centre) override { m_centre.Assign(centre); }
  const tq7Api::IString& GetName() const override { return m_name; }
  void SetName(const tq7Api::IString& name) override { m_name.Assign(name); }
  const tq7Api::IString& GetText(int32 index) const override;
  void SetText(int32 index, const tq7Api::IString& text) override;
  const tq7Api::IString& GetSecondText() const override { return m_second; }
  void SetSecondText(const tq7Api::IString& text) override { m_second.Assign(text); }
  int32 GetFlags() const override { return m_flags; }
  void SetFlags(int32 flags) override { m_flags = flags; }
  // No search result names the areas above: the parent names stay empty
  // (and an assignment copies them as they are).
  const tq7Api::IString* GetParentName(int32 index) const override {
    return index >= 0 && index < kTexts ? &m_parentNames[index] : &m_empty;
  }
  const tq7Api::IString* GetParentText(int32 index) const override { return &GetText(index); }
  // The parts of text between characters 7 become parent texts 0..4 (the
  // later ones empty when there are fewer parts); an empty text changes
  // nothing.
  void SetParentTexts(const tq7Api::IString& text);
  bool GetFirstFlag() const override { return m_firstFlag != 0; }
  bool GetSecondFlag() const override { return m_secondFlag != 0; }
  void SetFirstFlag(bool on) { m_firstFlag = on ? 1 : 0; }
  void SetSecondFlag(bool on) { m_secondFlag = on ? 1 : 0; }
  bool IsLess(const tq7Api::IAdminArea& other) const override {
    const uint32 a = uint32(m_id), b = uint32(other.GetIdentifier());
    return a < b || (a == b && uint32(m_locationId) < uint32(other.GetLocationId()));
  }

 private:
  int32 m_id = 0;
  int32 m_locationId = -1;
  int32 m_area = -2;
  int32 m_country = 0;
  int32 m_level = 0;
  CISOCodeImpl m_code;
  TCoordinates m_centre;
  TStringImpl m_name;
  TStringImpl m_parentNames[kTexts];
  TStringImpl m_texts[kTexts];
  TStringImpl m_second;
  uint8 m_firstFlag = 0, m_secondFlag = 0;
  TStringImpl m_empty;
  int32 m_flags = 0;
};

typedef CListImpl<tq7Api::IAdminArea, TAdminAreaImpl> TAdminAreaList;

// An administrative-area result of a map search: its position (1e-5
// degree), three integer values, its name (may carry "[code]" before it and
// further texts between BEL characters) and the values after.
struct TAdminAreaResult {
  int32 x = 0, y = 0;
  int32 values[3] = {0, -1, 0};  // identifier, location id, code value
  const wchar* name = nullptr;
  int32 level = 0, area = -2, country = 0, flags = 0;
  const wchar* second = nullptr;
};

// Fills area from the result: a "[" at the start and a "]" after it give
// the code text (the name is what follows, trimmed); up to five texts
// between BEL characters fill the further texts (a text after the last BEL
// is not taken, and the name ends at the first BEL).
void FillAdminArea(const TAdminAreaResult& item, TAdminAreaImpl& area);

}  // namespace tq7ApiImpl
