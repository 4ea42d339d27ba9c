// The public landmark interfaces: coordinates, areas, addresses, times and
// contacts as the landmark carries them, the landmark, its category, the
// landmark store, the store manager with its store enumerator, and the
// listener of store changes.
#pragma once
#include "IconApi.h"
#include "ApiList.h"
#include "Coordinates.h"
#include "GeographicArea.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

// Address fields by index (19 of them): 0 extension, 1-4 building floor,
// name, room and zone, 5 street, 6 house number, 7 postal code, 8
// settlement, 9 city, 10 county, 11 state, 12 a further text, 13 country
// name, 14 country code (ISO 3166 alpha-3), 15 district, 16 and 17 the
// crossings, 18 a further text.
class IAddressInfo {
 public:
  enum : uint32 { kFieldCount = 19 };
  virtual ~IAddressInfo() {}
  // Copies all 19 fields.
  virtual void Assign(const IAddressInfo& other) = 0;
  // Never null: an empty text for an index outside 0..18.
  virtual const IString& GetField(uint32 index) const = 0;
  // -12 (nothing changed) for an index outside 0..18.
  virtual int32 SetField(uint32 index, const IString& text) = 0;
};

// A point in time (UTC). The value 0 (1970-01-01 00:00:00.000) means "not
// set". Calendar setters clamp from above (years from 1601, the day to the
// month's length, hour 23, minute and second 59, millisecond 999); a day,
// hour, minute, second or millisecond below its range counts back into the
// month or day before. Every setter drops the parts below a millisecond.
class ITime {
 public:
  virtual ~ITime() {}
  // Takes the other's seven calendar fields (a day 0 becomes 1).
  virtual void Assign(const ITime& other) = 0;
  virtual bool IsValid() const = 0;
  virtual void SetNowUTC() = 0;
  // The local wall-clock time stored as if it were UTC.
  virtual int32 SetNowLocal() = 0;
  // Divides towards zero.
  virtual int64 GetMillisecondsSince1970() const = 0;
  virtual void SetMillisecondsSince1970(int64 ms) = 0;
  virtual int32 GetYear() const = 0;
  virtual void SetYear(int32 year) = 0;
  virtual int32 GetMonth() const = 0;
  virtual void SetMonth(int32 month) = 0;
  virtual int32 GetDay() const = 0;
  virtual void SetDay(int32 day) = 0;
  virtual int32 GetHour() const = 0;
  virtual void SetHour(int32 hour) = 0;
  virtual int32 GetMinute() const = 0;
  virtual void SetMinute(int32 minute) = 0;
  virtual int32 GetSecond() const = 0;
  virtual void SetSecond(int32 second) = 0;
  virtual int32 GetMillisecond() const = 0;
  virtual void SetMillisecond(int32 ms) = 0;
  // Back to "not set".
  virtual void Reset() = 0;
  // All seven fields at once, clamped as Assign does.
  virtual void Set(int32 year, int32 month, int32 day, int32 hour, int32 minute, int32 second, int32 ms) = 0;
};

// Contact entries: a type (0 telephone, 2 web address), a value and a
// label each, in order.
class IContactInfo {
 public:
  virtual ~IContactInfo() {}                                                                 // 0, 1
  // Replaces the entries by copies of the other's.
  virtual int Assign(const IContactInfo& other) = 0;                                         // 2
  virtual int Count() const = 0;                                                             // 3
  // Outside 0..Count()-1: -1, an empty text.
  virtual int GetType(int index) const = 0;                                                  // 4
  virtual const IString& GetLabel(int index) const = 0;                                      // 5
  virtual const IString& GetValue(int index) const = 0;                                      // 6
  // Overwrites an entry: 0, or -12 outside 0..Count()-1 (nothing written).
  virtual int SetField(int index, int type, const IString& value, const IString& label) = 0;  // 7
  virtual int AddField(int type, const IString& value, const IString& label) = 0;            // 8
  // -12 when index is not below the count; a negative index changes nothing.
  virtual int RemoveField(int index) = 0;                                                    // 9
  virtual void Clear() = 0;                                                                  // 10

  // Label first, over slot 8.
  int AddField(const IString& label, const IString& value, int type) { return AddField(type, value, label); }
};

class ILandmark {
 public:
  class IEntranceLocations {
   public:
    virtual ~IEntranceLocations() {}
    virtual int32 Count() const = 0;
    virtual uint32 GetKind(int32 index) const = 0;
    virtual const ICoordinates* GetCoordinates(int32 index) const = 0;
    virtual bool Assign(const IEntranceLocations& other) = 0;
    virtual bool Add(uint32 kind, const ICoordinates& position) = 0;
    virtual void Clear() = 0;
  };

  virtual ~ILandmark() {}
  virtual void CopyFrom(const ILandmark& other) = 0;
  virtual void CopyContentFrom(const ILandmark& other) = 0;
  virtual void Clear() = 0;
  virtual int32 GetId() const = 0;
  virtual int32 GetStoreId() const = 0;
  virtual IQualifiedCoordinates& GetQualifiedCoordinates() = 0;
  virtual const IQualifiedCoordinates& GetQualifiedCoordinates() const = 0;
  virtual void SetQualifiedCoordinates(const IQualifiedCoordinates& c) = 0;
  virtual IEntranceLocations* FindEntranceLocations() const = 0;
  virtual IEntranceLocations* GetEntranceLocations() = 0;
  virtual const IRectangleGeographicArea& GetArea() const = 0;
  virtual void SetArea(const IGeographicArea& area) = 0;
  virtual const IIcon& GetIcon() const = 0;
  virtual void SetIcon(const IIcon& icon) = 0;
  virtual IAddressInfo& GetAddressInfo() = 0;
  virtual const IAddressInfo& GetAddressInfo() const = 0;
  virtual void SetAddressInfo(const IAddressInfo& address) = 0;
  virtual const IString& GetName() const = 0;
  virtual void SetName(const IString& name) = 0;
  virtual const IString& GetDescription() const = 0;
  virtual void SetDescription(const IString& text) = 0;
  virtual const IString& GetAdditionalText() const = 0;
  virtual void SetAdditionalText(const IString& text) = 0;
  virtual int32 GetSecondaryId() const = 0;
  virtual void SetSecondaryId(int32 id) = 0;
  virtual const ITime& GetTimeStamp() const = 0;
  virtual void SetTimeStamp(const ITime& time) = 0;
  virtual IContactInfo& GetContactInfo() = 0;
  virtual const IContactInfo& GetContactInfo() const = 0;
  virtual void SetContactInfo(const IContactInfo& info) = 0;
  virtual void GetExtraTexts(IList<IString>& out) const = 0;
  virtual void SetExtraTexts(const IList<IString>& texts) = 0;
  virtual void Release() = 0;
};

// A list of landmarks the caller owns and releases.
class ILandmarkList : public IList<ILandmark> {
 public:
  virtual void Release() = 0;
};

class ILandmarkCategory {
 public:
  virtual ~ILandmarkCategory() {}
  virtual void CopyFrom(const ILandmarkCategory& other) = 0;
  virtual uint32 GetId() const = 0;
  virtual const IString& GetName() const = 0;
  virtual void SetName(const IString& name) = 0;
  virtual const IIcon* GetIcon() const = 0;
  virtual void SetIcon(const IIcon& icon) = 0;
};

// Lists the caller fills: their items are made by the store (landmarks and
// categories of the engine).
class ILandmarkOutList {
 public:
  virtual ~ILandmarkOutList() {}
  virtual void Clear() = 0;
  virtual int32 Append(const ILandmark& landmark) = 0;
};
class ICategoryOutList {
 public:
  virtual ~ICategoryOutList() {}
  virtual void Clear() = 0;
  virtual int32 Append(const ILandmarkCategory& category) = 0;
};

class ILandmarkStore {
 public:
  virtual ~ILandmarkStore() {}
  virtual int32 GetId() const = 0;
  virtual int64 GetReserved() const = 0;
  // 1 persistent, 6 map points of interest, 10 virtual, 13 local-search results.
  virtual int32 GetKind() const = 0;
  virtual const IString& GetName() const = 0;
  virtual int32 AddCategory(ILandmarkCategory& category) = 0;
  virtual int32 RemoveCategory(int32 id) = 0;
  virtual int32 GetCategory(ILandmarkCategory& out, int32 id) = 0;
  virtual int32 UpdateCategory(const ILandmarkCategory& category) = 0;
  virtual int32 GetCategories(ICategoryOutList& out) = 0;
  virtual int32 AddLandmark(ILandmark& landmark, int32 categoryId) = 0;
  virtual int32 GetLandmarkCategories(ICategoryOutList& out, int32 landmarkId) = 0;
  virtual int32 GetLandmark(ILandmark& out, int32 id) = 0;
  virtual int32 RemoveLandmark(int32 id) = 0;
  virtual int32 RemoveLandmarkFromCategory(int32 landmarkId, int32 categoryId) = 0;
  virtual int32 RemoveLandmarkFromAllCategories(int32 landmarkId) = 0;
  virtual int32 GetLandmarkCount(int32& out, int32 categoryId) = 0;
  virtual int32 GetLandmarks(ILandmarkOutList& out, int32 categoryId) = 0;
  virtual int32 CreateLandmarkList(ILandmarkList*& out, int32 categoryId) = 0;
  // Null filters (and empty texts) match everything.
  virtual int32 SearchLandmarks(ILandmarkList*& out, const IGeographicArea* area, const IAddressInfo* address,
                                const IString* name, const IString* description, const IString* additional,
                                int32 categoryId) = 0;
  virtual int32 UpdateLandmark(ILandmark& landmark) = 0;
  virtual int32 IsPublic() = 0;
  virtual int32 MakePublic() = 0;
};

class ILandmarkStoreListener {
 public:
  virtual ~ILandmarkStoreListener() {}
  virtual void OnLandmarkAdded(int32 store, int32 landmark) = 0;
  virtual void OnStoreItemUpdated(int32 store, int32 item) = 0;
  virtual void OnStoreItemRemoved(int32 store, int32 item) = 0;
  virtual void OnCategoryAdded(int32 store, int32 category) = 0;
  virtual void OnReserved1(int32, int32) {}
  virtual void OnReserved2(int32, int32) {}
  virtual void OnStoreAdded(int32 store) = 0;
  virtual void OnStoreRemoved(int32 store) = 0;
};

class ILandmarkStoreEnumerator {
 public:
  virtual ~ILandmarkStoreEnumerator() {}
  virtual int32 GetStoreCount() = 0;
  virtual int32 GetStoreIdAt(int32 index) = 0;
};

class ILandmarkStoreManager {
 public:
  enum TLandmarkStoreAccess : int32 { EPrivate = 0, EPublic = 1 };
  virtual ~ILandmarkStoreManager() {}
  virtual int32 CreateLandmarkStore(const IString& name, TLandmarkStoreAccess access, int32 owner,
                                    const IString* folder) = 0;
  virtual int32 AddLandmarkStoreFile(const IString& name, const IString& folder) = 0;
  virtual int32 CreateVirtualLandmarkStore(const IString& name, int32 owner) = 0;
  virtual int32 DeleteLandmarkStore(int32 id) = 0;
  virtual ILandmarkStoreEnumerator& GetStoreEnumerator(int32 owner) = 0;
  virtual int32 GetStoreKind(int32 id) = 0;
  virtual ILandmarkStore* OpenLandmarkStore(int32 id) = 0;
  virtual int32 ReleaseLandmarkStore(ILandmarkStore* store) = 0;
  virtual void AddListener(ILandmarkStoreListener* listener) = 0;
  virtual void RemoveListener(ILandmarkStoreListener* listener) = 0;
  virtual int32 GetMapPoiStoreId() const { return 0x6000000; }
  virtual int32 GetMapPoiAliasStoreId() const { return 0x2000000; }
  virtual int32 GetKind7StoreId() const { return 0x7000000; }
  virtual int32 GetKind12StoreId() const { return 0xC000000; }
  virtual int32 GetLocalSearchStoreId() const { return 0xD000000; }
};

}  // namespace tq7Api
