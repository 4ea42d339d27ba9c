// POI results of the location engine to landmarks: one result item (a
// position, a few codes and one text that packs the name, the address
// parts, further lines and contact data) fills the parts of a landmark a
// caller asks for.
//
// Landmark parts: location type -> CJSRLandmark::kind (5 unset), the
// identity values of slots 5 and 6 -> value1 and value2, the item's further
// byte -> poiType, result class and result kind bits -> resultClass and
// resultFlags.
#pragma once
#include <string>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class ISearchResultsPOI {
 public:
  // One result item.
  class IItemPOI {
   public:
    virtual ~IItemPOI() {}
    // x = longitude, y = latitude (1e-5 degree), z the altitude.
    virtual void GetPosition(vec3& out) const = 0;
    // False when the item has no entrance.
    virtual bool GetEntrancePosition(vec3& out) const = 0;
    // The location kind: 11 and 12 points of interest (subtype the POI
    // type), 255 none; 8, 14 to 18 as the fill says.
    virtual uint8 GetKind() const = 0;
    virtual uint8 GetSubtype() const = 0;
    virtual const wchar* GetText() const = 0;
    // House number; negative or 2147483647 none.
    virtual int32 GetNumber() const = 0;
    virtual int32 GetCodeA() const = 0;
    virtual int32 GetCodeB() const = 0;
    virtual uint8 GetLevelCode() const = 0;
    virtual uint8 GetResultClass() const = 0;
    // 0 none, 1 left, other values right.
    virtual int32 GetSide() const = 0;
    virtual uint8 GetExtraByte() const = 0;
  };
};

// The localized texts and icons the fill uses (the string resources and
// the icon service); without them the descriptions stay empty and the icon
// is not set.
class IPoiResources {
 public:
  virtual bool GetText(uint32 id, tq7PWString& out) const = 0;
  virtual uint32 GetIconId(uint8 kind, uint8 subtype) const = 0;

 protected:
  ~IPoiResources() {}
};

// The engine's own: the texts of the loaded language's string table and
// the icon of a result's kind and subtype.
class CEnginePoiResources final : public IPoiResources {
 public:
  bool GetText(uint32 id, tq7PWString& out) const override;
  uint32 GetIconId(uint8 kind, uint8 subtype) const override;
  // The one the map-location searches fill their results with.
  static const CEnginePoiResources& Get();
};

class CSearchModelHelper : public tq7Alloc {
 public:
  enum : uint32 { kFillCoordinates = 0x01, kFillIcon = 0x02, kFillType = 0x04, kFillAddress = 0x08, kFillName = 0x10,
                  kFillCodes = 0x20, kFillAll = 255 };
  explicit CSearchModelHelper(const IPoiResources* resources = nullptr) : m_pResources(resources) {}
  void SetIconFlag(bool on) { m_bIconFlag = on; }
  bool GetIconFlag() const { return m_bIconFlag; }
  // Fills the parts of landmark that fillFlags name; null landmark: logged.
  void FillLandmarkFromPOI(const ISearchResultsPOI::IItemPOI& item, CJSRLandmark* landmark, uint32 fillFlags);
  // A result of kind 17 stores itself here; results of kind 18 are built from it.
  const CJSRLandmark& GetReferenceLandmark() const { return m_reference; }

 private:
  CJSRLandmark m_reference;
  bool m_bIconFlag = false;
  const IPoiResources* m_pResources;
};

namespace poi_text {
// Reverses the "; "-separated parts between each pair of brackets that
// hold a CJK character.
std::u16string ReverseCJKGroups(const std::u16string& text);
// Splits the admin part over address fields 8, 9, 10, 11, 13 and 14 (mode
// 0 or 1).
void DistributeAdmin(const std::u16string& admin, int mode, tq7ApiImpl::TAddressInfoImpl& address);
}  // namespace poi_text
