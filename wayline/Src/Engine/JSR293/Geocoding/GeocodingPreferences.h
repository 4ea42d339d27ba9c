// The engine's search preferences behind tq7Api::ISearchPreferences: the
// values of one search with the landmark stores and categories it covers,
// the selection made with the client's landmark store manager.
#pragma once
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
  explicit TGeocodingPreferencesImpl(tq7Api::ILandmarkStoreManager* storeManager) : m_selection(storeManager) {}
  TGeocodingPreferencesImpl(const TGeocodingPreferencesImpl&) = delete;
  TGeocodingPreferencesImpl& operator=(const TGeocodingPreferencesImpl&) = delete;

  int32 GetMaxResults() const override { return m_maxResults; }
  void SetMaxResults(int32 value) override { m_maxResults = value; }
  bool GetOptionA() const override { return m_optionA; }
  void SetOptionA(bool value) override { m_optionA = value; }
  int32 GetTimeout() const override { return m_timeout; }
  void SetTimeout(int32 seconds) override { m_timeout = seconds; }
  bool SearchAddresses() const override { return m_addresses; }
  void SetSearchAddresses(bool value) override { m_addresses = value; }
  bool SearchContacts() const override { return m_contacts; }
  void SetSearchContacts(bool value) override { m_contacts = value; }
  bool SearchWorldCities() const override { return m_worldCities; }
  void SetSearchWorldCities(bool value) override { m_worldCities = value; }
  bool GetOptionB() const override { return m_optionB; }
  void SetOptionB(bool value) override { m_optionB = value; }
  bool SearchPOIs() const override { return m_pois; }
  void SetSearchPOIs(bool value) override { m_pois = value; }
  tq7Api::ILandmarkStoresSelection& GetStoresSelection() const override { return m_selection; }
  const tq7Api::IString& GetText() const override { return m_text; }
  void SetText(const tq7Api::IString& text) override { m_text.Assign(text.GetBuffer(), text.GetLength()); }
  const tq7Api::ICoordinates& GetReferencePosition() const override { return m_reference; }
  void SetReferencePosition(const tq7Api::ICoordinates& position) override { m_reference.Assign(position); }
  bool GetSourceFlag() const override { return m_source; }
  void SetSourceFlag(bool value) override { m_source = value; }
  int32 GetDatasetLimit() const override { return m_datasetLimit; }
  void SetDatasetLimit(int32 value) override {
    if (value >= 0) m_datasetLimit = value;
  }
  int32 GetTextMode() const override { return m_textMode; }
  void SetTextMode(int32 value) override { m_textMode = value; }
  const tq7Api::IString& GetCountryCode() const override { return m_countryCode; }
  void SetCountryCode(const tq7Api::IString& code) override { m_countryCode.Assign(code.GetBuffer(), code.GetLength()); }

  // The stream form (11 bytes): the exact-match option (byte), the maximum
  // of results and the time limit (32-bit each), the address and the
  // contacts option (byte each). Reading stops at the first value that
  // cannot be read (those read stay); 1 when all five were.
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;

  // Makes this selection the other's: stores the other lacks go, stores
  // this one lacks come with their categories one by one (stores in both
  // keep theirs). 0, or the first failed addition's code.
  int32 CopySelection(tq7Api::ILandmarkStoresSelection& other);

 private:
  int32 m_maxResults = kDefaultMaxResults;
  bool m_optionA = false;
  int32 m_timeout = kNoLimit;
  bool m_addresses = true;
  bool m_contacts = false;
  bool m_worldCities = false;
  bool m_optionB = false;
  bool m_pois = false;
  mutable TLandmarkStoresSelection m_selection;
  TStringImpl m_text;
  TCoordinates m_reference;
  bool m_source = false;
  int32 m_datasetLimit = kNoLimit;
  int32 m_textMode = 0;
  TStringImpl m_countryCode;
};

}  // namespace tq7ApiImpl
