// CTQ7MapInfo: one map as a whole (names, kind, countries, bounding box,
// detailed squares, country outlines), from the map information block of a
// map file or from the versioned map information record of a region file.
#pragma once
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class tq7PStream;
class CMapPolygons;

typedef int32 ERR_RESULT;
enum : int32 { kMapInfoOk = 0, kMapInfoShortRecord = 5, kMapInfoOutlinesFailed = 6, kMapInfoVersionNotSupported = 7 };

class CTQ7MapInfo : public tq7Alloc {
 public:
  enum : uint32 { kWorkAreaSize = 153600, kVersion8 = 2040008, kVersion9 = 2040009, kApprovedMapNumber = 14140 };
  CTQ7MapInfo() {}
  ~CTQ7MapInfo();
  CTQ7MapInfo(const CTQ7MapInfo&) = delete;
  CTQ7MapInfo& operator=(const CTQ7MapInfo&) = delete;
  // Reads the map information block; false when it comes short or does not
  // fit the work area.
  bool FillOffboardInfo(tq7PStream& block);
  // Reads the u32 length and the versioned record into the work area and
  // decodes it (whole: every field, else the header up to the outlines).
  bool LoadFromStream(tq7PStream& stream, const bool& whole);
  // Decodes the record held in the work area.
  ERR_RESULT LoadFromBuffer(const bool& whole);
  void Release();
  uint32 GetVersion() const { return m_version; }
  uint32 GetNumberA() const { return m_numberA; }
  const wchar* GetText(uint32 k) const;  // texts 1..8
  const tq7std::vector<uint8>& GetList(uint32 k) const;  // lists 2..4 (1: the countries)
  const tq7std::vector<uint8>& GetBlob(uint32 k) const { return k == 1 ? m_blob1 : m_blob2; }
  uint32 GetTrailing(uint32 k) const { return k < 2 ? m_trailing[k] : 0; }
  // Outlines (versioned record only).
  const CMapPolygons* GetPolygons() const { return m_pPolygons; }
  uint32 GetOutlineCountryCount() const;
  uint32 GetRingCount(uint32 country, uint32 level) const;
  uint32 GetTotalRings(uint32 level) const;
  uint32 GetRingPointCount(uint32 country, uint32 level, uint32 ring) const;
  uint32 GetRingPoints(uint32 country, uint32 level, uint32 ring, vec2i* points) const;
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
  ERR_RESULT LoadVersion204_0009(const bool& whole);
  ERR_RESULT LoadVersion204_0008(const bool& whole);
  struct TRecordReader;
  void ReadMiddle(TRecordReader& r, bool keep);
  void ReadTail(TRecordReader& r, bool keep);
  bool ReadSquares(TRecordReader& r);
  bool ReadOutlines(TRecordReader& r);

  tq7PWString m_name, m_notice, m_texts[9];  // texts 1..8 (the block form has 1, 2 and 4..7)
  uint16 m_valueB = 0, m_valueC = 0;
  uint8 m_kind = 0, m_valueE = 0;
  uint32 m_valueD = 0, m_valueF = 0, m_valueG = 0, m_valueH = 0;
  uint32 m_version = 0, m_numberA = 0;
  uint32 m_trailing[2] = {};
  tq7std::vector<uint8> m_countries, m_list2, m_list3, m_list4, m_blob1, m_blob2;
  tq7std::vector<uint8> m_record;  // the versioned record as read
  CMapPolygons* m_pPolygons = nullptr;
  recti m_box;
  bool m_hasSquares = false;
  tq7std::vector<tq7std::vector<uint16>> m_squares;
};
