// CTQ7MapInfo: one map as a whole (names, kind, countries, bounding box,
// detailed squares), here from the map information block of the map file.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class tq7PStream;

class CTQ7MapInfo : public tq7Alloc {
 public:
  enum : uint32 { kWorkAreaSize = 153600 };
  // Reads the map information block; false when it comes short or does not
  // fit the work area.
  bool FillOffboardInfo(tq7PStream& block);
  void Release();
  const wchar* GetName() const { return m_name.GetString(); }
  const wchar* GetNotice() const { return m_notice.GetString(); }
  uint8 GetKind() const { return m_kind; }
  uint16 GetValueB() const { return m_valueB; }
  uint16 GetValueC() const { return m_valueC; }
  uint32 GetCountryCount() const { return m_countries.size(); }
  uint8 GetCountry(uint32 k) const { return k < m_countries.size() ? m_countries[k] : 0; }
  bool HasCountry(uint8 c) const;
  const recti& GetBox() const { return m_box; }
  uint32 GetSquareLevelCount() const { return m_hasSquares ? m_squares.size() : 0; }
  uint32 GetSquareCount(uint32 level) const;
  const uint16* GetSquares(uint32 level) const;

 private:
  tq7PWString m_text1, m_name, m_text2, m_notice, m_texts[4];
  uint16 m_valueB = 0, m_valueC = 0;
  uint8 m_kind = 0, m_valueE = 0;
  uint32 m_valueD = 0;
  tq7std::vector<uint8> m_countries;
  recti m_box;
  bool m_hasSquares = false;
  tq7std::vector<tq7std::vector<uint16>> m_squares;
};
