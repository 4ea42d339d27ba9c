// The engine's one landmark record: the public landmark and, at the same
// time, a record of the landmark tables, with its stored byte form, its
// copy and clear rules, its integer position and the tagged values kept
// among its extra texts; and its entrance points.
//
// Stored form (little-endian; C32 the 2-bit-tag compact value, C16 the
// 1-bit-tag one, S a C32 UTF-8 byte length then the bytes): name S,
// description S, latitude, longitude, altitude int32 x 10^7 (clamped to the
// int32 range) then two float64 accuracies, the area's two corners (int32
// latitude, longitude, altitude x 10^7 each), uint32 packed icon id (6005
// without a database icon), 19 address texts S, additional text S, the
// time stamp as 7 x C16, contacts (C32 count, then S label, S value, C32
// kind), entrances (uint8 count, then uint8 kind and int32 latitude,
// longitude, altitude x 10^7 each), extra texts (C16 count, then S each).
// Records of table format 2.0 (read only) carry 18 address texts (no field
// 12), no entrances, and their icon id is ignored.
#pragma once
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Icon/IconHandles.h"
#include "Platform/Database/db_record.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/ApiList.h"

class CEntranceLocations : public tq7Api::ILandmark::IEntranceLocations, public tq7Alloc {
 public:
  enum : int32 { kMaxStored = 255 };
  struct TEntry {
    uint32 kind;
    tq7ApiImpl::TCoordinates position;
  };
  CEntranceLocations() {}
  ~CEntranceLocations() override { Clear(); }
  CEntranceLocations(const CEntranceLocations&) = delete;
  CEntranceLocations& operator=(const CEntranceLocations&) = delete;

  int32 Count() const override { return int32(m_entries.size()); }
  uint32 GetKind(int32 index) const override;
  const tq7Api::ICoordinates* GetCoordinates(int32 index) const override;
  bool Assign(const tq7Api::ILandmark::IEntranceLocations& other) override;
  // False when the array cannot grow, and for a 256th entry (the stored
  // count is one byte).
  bool Add(uint32 kind, const tq7Api::ICoordinates& position) override;
  void Clear() override { m_entries.clear(); }
  bool Deserialize(tq7PStream& stream);
  // Fails (nothing written) for more than 255 entries.
  bool Serialize(tq7PStream& stream) const;

 private:
  tq7std::vector<TEntry> m_entries;
  bool m_growthFailed = false;
};

class CJSRLandmark : public tq7Api::ILandmark, public dbrecord, public tq7Alloc {
 public:
  // Table format contexts handed down by the table (0: the current layout).
  enum : int { kFormatCurrent = 0, kFormat20 = 200, kFormat21 = 210 };
  enum : uint32 { kNoIconId = 6005 };
  enum : int32 { kMaxExtraTexts = 32767 };

  // The key the items table hands to its foreign tables and the record of
  // the spatial index: {id, longitude x 100000, latitude x 100000}.
  struct CLmkForeignTblKey {
    uint32 id;
    int32 x;
    int32 y;
  };

  CJSRLandmark();
  CJSRLandmark(const CJSRLandmark& other);
  CJSRLandmark& operator=(const CJSRLandmark& other) { return Assign(other); }
  ~CJSRLandmark() override;

  // tq7Api::ILandmark
  void CopyFrom(const tq7Api::ILandmark& other) override { Copy(other, true, true, false); }
  void CopyContentFrom(const tq7Api::ILandmark& other) override { Copy(other, false, true, false); }
  void Clear() override;
  int32 GetId() const override { return m_id; }
  int32 GetStoreId() const override { return m_storeId; }
  tq7Api::IQualifiedCoordinates& GetQualifiedCoordinates() override { return m_coordinates; }
  const tq7Api::IQualifiedCoordinates& GetQualifiedCoordinates() const override { return m_coordinates; }
  void SetQualifiedCoordinates(const tq7Api::IQualifiedCoordinates& c) override {
    m_coordinates.Assign(c);
    m_x = m_y = 0;
  }
  IEntranceLocations* FindEntranceLocations() const override { return m_pEntrances; }
  IEntranceLocations* GetEntranceLocations() override;
  const tq7Api::IRectangleGeographicArea& GetArea() const override { return m_area; }
  void SetArea(const tq7Api::IGeographicArea& area) override { area.GetBoundingRectangle(m_area); }
  const tq7Api::IIcon& GetIcon() const override { return m_icon; }
  void SetIcon(const tq7Api::IIcon& icon) override;
  tq7Api::IAddressInfo& GetAddressInfo() override { return m_address; }
  const tq7Api::IAddressInfo& GetAddressInfo() const override { return m_address; }
  void SetAddressInfo(const tq7Api::IAddressInfo& address) override { m_address.CopyFields(address); }
  const tq7Api::IString& GetName() const override { return m_name; }
  void SetName(const tq7Api::IString& s) override { m_name.SetN(s.GetBuffer(), s.GetLength()); }
  const tq7Api::IString& GetDescription() const override { return m_description; }
  void SetDescription(const tq7Api::IString& s) override { m_description.SetN(s.GetBuffer(), s.GetLength()); }
  const tq7Api::IString& GetAdditionalText() const override { return m_additional; }
  void SetAdditionalText(const tq7Api::IString& s) override { m_additional.SetN(s.GetBuffer(), s.GetLength()); }
  int32 GetSecondaryId() const override { return m_secondaryId; }
  void SetSecondaryId(int32 id) override { m_secondaryId = id; }
  const tq7Api::ITime& GetTimeStamp() const override { return m_time; }
  void SetTimeStamp(const tq7Api::ITime& t) override { m_time.Copy(t); }
  tq7Api::IContactInfo& GetContactInfo() override { return m_contacts; }
  const tq7Api::IContactInfo& GetContactInfo() const override { return m_contacts; }
  void SetContactInfo(const tq7Api::IContactInfo& info) override { m_contacts.Assign(info); }
  void GetExtraTexts(tq7Api::IList<tq7Api::IString>& out) const override;
  void SetExtraTexts(const tq7Api::IList<tq7Api::IString>& texts) override;
  void Release() override { delete this; }

  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl>& GetExtraTextList() { return m_extraTexts; }
  const tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl>& GetExtraTextList() const { return m_extraTexts; }

  // The byte form; version: kFormatCurrent, kFormat20 or kFormat21. Writing
  // 2.0 is refused. 1 on success, 0 on failure.
  int32 Serialize(tq7PStream& stream, int version = kFormatCurrent) const;
  int32 Deserialize(tq7PStream& stream, int version = kFormatCurrent);

  // dbrecord (the table's context is the version).
  bool read(tq7PStream& stream) override { return Deserialize(stream) != 0; }
  bool write(tq7PStream& stream) override { return Serialize(stream) != 0; }
  bool ReadFromTable(tq7PStream& stream, int arg) override { return Deserialize(stream, arg) != 0; }
  bool WriteToTable(tq7PStream& stream, int arg) override { return Serialize(stream, arg) != 0; }

  // The copy used by tables and enumerators: like CopyFrom, the id taken
  // from the other's member, the result flags left as they are.
  CJSRLandmark& Assign(const CJSRLandmark& other);
  void InvalidateCoordinates();
  // {x, y} in 1e-5 degree, rounded half away from zero; computed when both
  // cached values are 0.
  vec2i GetIntCoordinates() const;
  void GetIntBoundingBox(recti& out) const;
  CLmkForeignTblKey GetForeignKey() const;

  int32 SetTaggedValue(const wchar* key, const wchar* tag, uint32 value);
  int32 GetTaggedValue(const wchar* key, const wchar* tag) const;
  int32 GetHashTagNumber() const;

  static int32 ReadString(tq7PStream& stream, tq7ApiImpl::TStringImpl& out);
  static int32 WriteString(tq7PStream& stream, const tq7Api::IString& text);

  // Engine-side setters and fields of the search layers.
  void SetId(int32 id) { m_id = id; }
  void SetStoreId(int32 id) { m_storeId = id; }
  void SetName(const wchar* s) { m_name.Set(s ? s : u""); }
  void SetDescription(const wchar* s) { m_description.Set(s ? s : u""); }
  void SetPosition(double latitude, double longitude) {
    InvalidateCoordinates();
    m_coordinates.GetCoordinates().SetLatitude(latitude);
    m_coordinates.GetCoordinates().SetLongitude(longitude);
  }
  // Map units (degrees x 100000, rounded half away from zero).
  vec2i MapPosition() const { return GetIntCoordinates(); }
  int32 GetIconId() const { return int32(m_icon.GetId()); }
  void SetIconId(uint32 id) { m_icon.Attach(new tq7Api::IconImpl(id)); }
  // The path of an icon from a file (empty for other icons).
  tq7PWString GetIconFilePath() const;
  void SetIconFile(const wchar* path);
  tq7ApiImpl::TAddressInfoImpl& Address() { return m_address; }
  const tq7ApiImpl::TAddressInfoImpl& Address() const { return m_address; }
  tq7ApiImpl::TTimeImpl& Time() { return m_time; }
  // The time stamp as microseconds since 1970-01-01 UTC (time value 0: every
  // field 0).
  int64 GetTimeValue() const;
  void SetTimeValue(int64 value);
  tq7Api::CIconContainer& IconContainer() { return m_icon; }
  uint8 poiType = 0xFF;
  uint8 resultFlags = 0;
  // The class a search gave the result (0 first); kept with the result flags.
  uint8 resultClass = 0;
  int32 kind = 5;
  int32 value1 = -1, value2 = -1;
  // The category the landmark was made from where its maker knows it (a
  // traffic event's places carry the event's icon category, 14000 to
  // 14081); -1 when unknown. Copied with the landmark.
  int32 category = -1;

 private:
  void Copy(const tq7Api::ILandmark& other, bool identity, bool flags, bool ownId);

  tq7ApiImpl::TStringImpl m_name;
  tq7ApiImpl::TStringImpl m_description;
  int32 m_storeId = -1;
  int32 m_secondaryId = -1;
  tq7ApiImpl::TQualifiedCoordinates m_coordinates;
  CEntranceLocations* m_pEntrances = nullptr;
  tq7ApiImpl::TRectangleGeographicArea m_area;
  tq7Api::CIconContainer m_icon;
  tq7ApiImpl::TAddressInfoImpl m_address;
  tq7ApiImpl::TStringImpl m_additional;
  tq7ApiImpl::TTimeImpl m_time;
  tq7ApiImpl::TContactInfoImpl m_contacts;
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> m_extraTexts;
  mutable int32 m_x = 0, m_y = 0;
  int32 m_id = -1;
};
