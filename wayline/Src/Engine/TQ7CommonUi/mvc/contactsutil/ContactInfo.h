// One person of the telephone's address book as the host hands it over,
// field by field: each address group becomes a place (address fields,
// coordinates, telephone, e-mail and web entries, the person's name, icon
// 22062); the other fields (name parts, one-line addresses, ...) are kept
// as (field, text) pairs in arrival order.
#pragma once
#include <ApiString.h>

#include <memory>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

typedef int32 TResult;  // 0 success, -1 failure
typedef int32 ContactField;

class IContactInfo {
 public:
  virtual ~IContactInfo() {}
  virtual TResult startGroupOfFields() = 0;
  virtual TResult addField(const ContactField field, const tq7Api::IString& text) = 0;
  virtual TResult endGroupOfFields() = 0;
};

class CContactInfo : public IContactInfo, public tq7Alloc {
 public:
  enum : int32 { kNameFirst = 5, kNameLast = 9, kOneLineAddress = 6, kCoordinates = 7, kContactIcon = 22062,
                 kNoNameText = 209 };
  struct TPair {
    int32 field;
    tq7PWString text;
  };

  CContactInfo() {}
  ~CContactInfo() override;
  CContactInfo(const CContactInfo&) = delete;
  CContactInfo& operator=(const CContactInfo&) = delete;

  TResult startGroupOfFields() override;
  TResult addField(const ContactField field, const tq7Api::IString& text) override;
  TResult endGroupOfFields() override;

  // Copies the pairs and the places of other (the group place is not copied).
  void CopyFrom(const CContactInfo& other);
  bool IsGroupOpen() const { return m_groupOpen; }
  const std::vector<TPair>& GetPairs() const { return m_pairs; }
  int32 CountPairs(int32 field) const;
  tq7ApiImpl::CLandmarkListImpl& GetPlaces() { return m_places; }
  const tq7ApiImpl::CLandmarkListImpl& GetPlaces() const { return m_places; }

  // The address index a field id is kept as, -1 when it is not an address field.
  static int32 AddressIndex(int32 field);
  // Two parts separated by spaces, a complete latitude and longitude.
  static bool ParseCoordinates(const tq7Api::IString& text, CJSRLandmark& target);

 private:
  CJSRLandmark& GroupPlace();
  static bool HasEmptyAddress(const tq7Api::ILandmark& place);

  std::vector<TPair> m_pairs;
  tq7ApiImpl::CLandmarkListImpl m_places;
  std::unique_ptr<CJSRLandmark> m_groupPlace;
  bool m_hasAddress = false;
  bool m_hasCoordinates = false;
  bool m_groupOpen = false;
};

}  // namespace mvc
