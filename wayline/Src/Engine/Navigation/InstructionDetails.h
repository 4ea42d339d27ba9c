// Value objects of the live guidance instruction and of the route
// instructions handed out: turn details with their junction picture, road
// numbers, signpost items and signposts, and the turn-icon numbers of the
// routing engine's instruction types.
#pragma once
#include <RouteApi.h>

#include "Engine/Navigation/AbstractGeometry.h"
#include "Engine/Navigation/TurnAGIcon.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/SignDetail.h"

// The icon number of the icon database for an instruction type and its
// variant (the turn count); -1 for a type without icon. Types 24-29, 34 and
// 38 take variants 0-2, a variant of 3 or more counts as 0; the other types
// ignore it.
int32 ManoeuvreIconFromCode(int32 type, int32 variant);
enum : int32 { kWaypointTurnIcon = 6035 };

// A route number and its shield type.
class TRoadInfo : public tq7Api::IRoadInfo, public tq7Alloc {
 public:
  TRoadInfo() {}
  TRoadInfo(const tq7PWString& text, int32 type) : m_wszText(text), m_nType(type) {}
  TRoadInfo(const TRoadInfo& other) : tq7Api::IRoadInfo(), tq7Alloc() { CopyFrom(other); }
  TRoadInfo& operator=(const TRoadInfo& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const TRoadInfo& other) {
    m_wszText.AssignN(other.m_wszText.GetString(), other.m_wszText.GetLength());
    m_nType = other.m_nType;
  }
  // The text through the other's buffer and length, then the type.
  void CopyFrom(const tq7Api::IRoadInfo& other) override;
  int32 GetType() const override { return m_nType; }
  void GetNumberText(tq7Api::IString& out) const override;
  const tq7PWString& GetNumber() const { return m_wszText; }

  tq7PWString m_wszText;
  int32 m_nType = 1;
};
typedef tq7ApiImpl::CListImpl<tq7Api::IRoadInfo, TRoadInfo> TRoadInfoList;

// One element of a signpost.
class CSignpostItem : public tq7Api::ISignpostItem, public tq7Alloc {
 public:
  enum { eDirection = 1, eRouteNumber = 2, eRouteName = 3, eExitSign = 4, eHidden = 5, ePictogram = 6,
         eOtherDirection = 7 };
  CSignpostItem() {}
  explicit CSignpostItem(const TSignDetailItem& item);
  CSignpostItem(const CSignpostItem&) = default;
  CSignpostItem& operator=(const CSignpostItem&) = default;
  void CopyFrom(const CSignpostItem& other) { *this = other; }
  // Every field through the other's getters.
  void CopyFrom(const tq7Api::ISignpostItem& other) override;
  int32 GetKind() const override { return kind; }
  void GetText(tq7Api::IString& out) const override;
  void GetPhoneticText(tq7Api::IString& out) const override;
  int32 GetLevel() const override { return level; }
  int32 GetPosition() const override { return position; }
  int32 GetFlagA() const override { return flagA; }
  int32 GetFlagB() const override { return flagB; }
  int32 GetValueA() const override { return valueA; }
  int32 GetValueB() const override { return valueB; }
  int32 GetValueC() const override { return valueC; }
  // All fields; texts compared exactly.
  bool IsEqual(const CSignpostItem& other) const;
  bool IsDirectionText() const { return kind == eDirection || kind == eRouteName || kind == eOtherDirection; }

  uint8 flagA = 0;
  uint8 flagB = 1;
  tq7PWString text;
  tq7PWString phonetic;
  int32 kind = 0;
  uint8 level = 0;
  uint8 position = 0;
  int32 valueA = 0, valueB = 0, valueC = 0;
};
typedef tq7ApiImpl::CListImpl<tq7Api::ISignpostItem, CSignpostItem> TSignpostItemList;

// A signpost: its items, three colours (0xFF000000 = not set), the country
// index of the built-in country table (-1 unknown) and a signature of the
// content for quick comparison.
class CSignpostDetails : public tq7Alloc {
 public:
  enum : uint32 { kNoColour = 0xFF000000u };
  CSignpostDetails() { Clear(); }
  CSignpostDetails(const CSignpostDetails&) = delete;
  CSignpostDetails& operator=(const CSignpostDetails&) = delete;

  void Clear();
  // Items of the routing engine's signpost record in order, its colours, the
  // country of the ISO alpha-3 text, then the signature.
  void SetFromRecord(const CSignDetailRecord& record, const tq7PWString& country);
  // Road-number shields: one route-number item per number (level 1,
  // positions from 1, value A 1, value C the shield type); colour 3 white.
  void SetFromRoadNumbers(const TRoadInfoList& numbers, const tq7PWString& country);
  // Items one by one until an add fails, then the colours; country index 0.
  void CopyFrom(const CSignpostDetails& other);
  // Same count and every item equal (colours not compared).
  bool ItemsEqual(const CSignpostDetails& other) const;
  // Direction texts that all share one level (at least two of them) are
  // numbered 1, 2, ... over all items, each on level 1. Once per signpost.
  void NumberItems();

  const TSignpostItemList& GetItems() const { return m_items; }
  uint32 GetItemCount() const { return m_items.GetCount(); }
  const CSignpostItem* GetItem(uint32 i) const { return m_items.At(int32(i)); }
  // i = 0, 1, 2 for colours 1, 2 and 3.
  bool IsColourSet(uint32 i) const { return i < 3 && m_colours[i] != kNoColour; }
  uint32 GetColour(uint32 i) const { return i < 3 ? m_colours[i] : kNoColour; }
  int8 GetCountryIndex() const { return m_country; }
  uint64 GetSignature() const { return m_signature; }
  bool IsNumbered() const { return m_numbered; }
  bool AddItem(const CSignpostItem& item) { return m_items.Add(item) == 0; }
  void ComputeSignature();

 private:
  bool m_numbered = false;
  TSignpostItemList m_items;
  uint32 m_colours[3];
  int8 m_country = -1;
  uint64 m_signature = 0;
};

// The country index of an ISO alpha-3 text (first three characters), or -1.
int8 SignpostCountryIndex(const tq7PWString& iso3);

// One turn of the instruction: its segment word, category (0 none, 1
// manoeuvre, 2 arrival), kind, junction geometry and the junction icon bound
// to it.
class CTurnDetails : public tq7Alloc {
 public:
  CTurnDetails() {
    m_icon.SetGeometry(&m_geometry);
    Clear();
  }
  CTurnDetails(const CTurnDetails&) = delete;
  CTurnDetails& operator=(const CTurnDetails&) = delete;
  void Clear();
  // Category and kind from the icon number; true when category, kind or
  // value changed.
  bool Update(int32 iconNumber, int32 value);
  // Copies the geometry when it differs and binds the junction icon to it;
  // true when it was copied.
  bool SetGeometry(const CAbstractGeometry& geometry);

  int32 GetValue() const { return m_value; }
  int32 GetCategory() const { return m_category; }
  int32 GetKind() const { return m_kind; }
  const CAbstractGeometry& GetGeometry() const { return m_geometry; }
  const CTurnAGIcon& GetJunctionIcon() const { return m_icon; }
  CTurnAGIcon& GetJunctionIcon() { return m_icon; }

  // Category and kind of an icon number.
  static void Classify(int32 iconNumber, int32& category, int32& kind);

 private:
  int32 m_value = -1, m_category = 0, m_kind = -1;
  CAbstractGeometry m_geometry;
  CTurnAGIcon m_icon;
};

// 64-bit signature of a lane record: FNV-1a over eight bytes per lane entry
// (and per arrow and attribute of the lane), the lanes' hashes and then the
// record's further values folded in by XOR after a left shift by their
// running position.
uint64 LaneRecordSignature(const CLaneDetailsRecord& lanes);

// A destination text without its first part in parentheses: the part
// before "(" less the character just before it, then the part after the
// first ")" that follows. False (text untouched) without a complete pair.
bool StripFirstParenthesised(tq7PWString& text);
