// The preferences of one search of the public search services: how many
// results, which datasets (addresses, points of interest, world cities,
// the selected landmark stores), the time limit, the reference position and
// the choice between the online and the offline map search.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ICoordinates;
class ILandmarkStoresSelection;
class IString;

class ISearchPreferences {
 public:
  virtual ~ISearchPreferences() {}
  virtual int32 GetMaxResults() const = 0;
  virtual void SetMaxResults(int32 value) = 0;
  // Exact keyword matching of the offline search.
  virtual bool GetOptionA() const = 0;
  virtual void SetOptionA(bool value) = 0;
  // Seconds; a search still running after it ends with the time-out error.
  virtual int32 GetTimeout() const = 0;
  virtual void SetTimeout(int32 seconds) = 0;
  virtual bool SearchAddresses() const = 0;
  virtual void SetSearchAddresses(bool value) = 0;
  virtual bool SearchContacts() const = 0;
  virtual void SetSearchContacts(bool value) = 0;
  virtual bool SearchWorldCities() const = 0;
  virtual void SetSearchWorldCities(bool value) = 0;
  virtual bool GetOptionB() const = 0;
  virtual void SetOptionB(bool value) = 0;
  virtual bool SearchPOIs() const = 0;
  virtual void SetSearchPOIs(bool value) = 0;
  // The landmark stores and their categories searched.
  // (The selection's own operations are not const; it is handed out as is.)
  virtual ILandmarkStoresSelection& GetStoresSelection() const = 0;
  virtual const IString& GetText() const = 0;
  virtual void SetText(const IString& text) = 0;
  // The centre of searches without a position of their own.
  virtual const ICoordinates& GetReferencePosition() const = 0;
  virtual void SetReferencePosition(const ICoordinates& position) = 0;
  // Chooses between the online and the offline map search.
  virtual bool GetSourceFlag() const = 0;
  virtual void SetSourceFlag(bool value) = 0;
  // Handed to every dataset searched; a negative value is not kept.
  virtual int32 GetDatasetLimit() const = 0;
  virtual void SetDatasetLimit(int32 value) = 0;
  // 1: a free-text search runs in its second scenario.
  virtual int32 GetTextMode() const = 0;
  virtual void SetTextMode(int32 value) = 0;
  // The ISO 3166 alpha-3 code a free-text search is limited to (empty: none).
  virtual const IString& GetCountryCode() const = 0;
  virtual void SetCountryCode(const IString& code) = 0;
};

}  // namespace tq7Api
