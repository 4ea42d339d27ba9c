// The engine's search preferences behind tq7Api::ISearchPreferences: the
// values of one search with the landmark stores and categories it covers,
// the selection made with the client's landmark store manager.
#pragma once
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/SockSerializable.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "SearchPreferences.h"

namespace tq7ApiImpl {

class TGeocodingPreferencesImpl : public tq7Api::ISearchPreferences, public ISockSerializable, public tq7Alloc {
 public:
  enum : int32 { kDefaultMaxResults = 40, kNoLimit = 0x7FFFFFFF };
  explicit TGeocodingPreferencesImpl(tq7Api::ILandmarkStoreManager* storeManager) : m_StoresSelection(storeManager) {}
  TGeocodingPreferencesImpl(const TGeocodingPreferencesImpl&) = delete;
  TGeocodingPreferencesImpl& operator=(const TGeocodingPreferencesImpl&) = delete;

  int32 GetMaxResults() const override { return m_MaxResults; }
  void SetMaxResults(int32 value) override { m_MaxResults = value; }
  bool GetOption1() const override { return m_Option1; }
  void SetOption1(bool value) override { m_Option1 = value; }
  int32 GetNumber1() const override { return m_Number1; }
  void SetNumber1(int32 seconds) override { m_Number1 = seconds; }
  bool GetOption2() const override { return m_Option2; }
  void SetOption2(bool value) override { m_Option2 = value; }
  bool SearchContacts() const override { return m_SearchContacts; }
  void SetSearchContacts(bool value) override { m_SearchContacts = value; }
  bool GetOption3() const override { return m_Option3; }
  void SetOption3(bool value) override { m_Option3 = value; }
  bool GetOption4() const override { return m_Option4; }
  void SetOption4(bool value) override { m_Option4 = value; }
  bool GetOption5() const override { return m_Option5; }
  void SetOption5(bool value) override { m_Option5 = value; }
  tq7Api::ILandmarkStoresSelection& GetStoresSelection() const override { return m_StoresSelection; }
  void GetText(tq7Api::IString& out) const override { out.Assign(m_Text.GetBuffer(), m_Text.GetLength()); }
  void SetText(const tq7Api::IString& text) override { m_Text.Assign(text.GetBuffer(), text.GetLength()); }
  const tq7Api::ICoordinates& GetReferencePosition() const override { return m_ReferencePosition; }
  void SetReferencePosition(const tq7Api::ICoordinates* position) override {
    if (position)
      m_ReferencePosition.Assign(*position);
    else
      m_ReferencePosition = TCoordinates();
  }
  void SetOption6(bool value) override { m_Option6 = value; }
  bool GetOption6() const override { return m_Option6; }
  void SetNumber2(int32 value) override {
    if (value >= 0) m_Number2 = value;
  }
  int32 GetNumber2() const override { return m_Number2; }
  void SetNumber3(int32 value) override { m_Number3 = value; }
  int32 GetNumber3() const override { return m_Number3; }
  const tq7Api::IString& GetCountryCode() const override { return m_Text2; }
  void SetCountryCode(const tq7Api::IString& code) override { m_Text2.Assign(code.GetBuffer(), code.GetLength()); }
  void SetOption7(bool value) { m_Option7 = value; }
  bool GetOption7() const { return m_Option7; }

  // The stream form (11 bytes): the exact-match option (byte), the maximum
  // of results and the time limit (32-bit each), the address and the
  // contacts option (byte each). Reading stops at the first value that
  // cannot be read (those read stay); 1 when all five were.
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;

  // Makes this selection the other's: stores the other lacks go, stores
  // this one lacks come with their categories one by one (stores in both
  // keep theirs). 0, or the first failed addition's code.
  int32 CopyStoresSelection(tq7Api::ILandmarkStoresSelection& other);

 private:
  int32 m_Number1 = kNoLimit;
  bool m_Option1 = false;
  int32 m_MaxResults = kDefaultMaxResults;
  bool m_Option2 = false;
  bool m_SearchContacts = false;
  bool m_Option3 = false;
  bool m_Option4 = false;
  TStringImpl m_Text;
  mutable TLandmarkStoresSelection m_StoresSelection;
  // The route and the address travel with the preferences for the search
  // service; no operation here reads them.
  CRouteImpl m_Route;
  int32 m_Number3 = 0;
  // The country code of a free-text search.
  TStringImpl m_Text2;
  TAddressInfoImpl m_AddressInfo;
  int32 m_Number2 = kNoLimit;
  bool m_Option5 = false;
  bool m_Option7 = false;
  bool m_Option6 = false;
  TCoordinates m_ReferencePosition;
};

}  // namespace tq7ApiImpl
