// The search services of the public interface: free-text, area, route,
// position and whole-address searches; the step-by-step address search
// (country, city, street, house number, crossing); and the search of one
// address detail level below a found result. Every search runs
// asynchronously: an operation answers 0 once the search has started, and
// its outcome arrives through the caller's progress listener.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IAddressInfo;
class IAdminArea;
class ICoordinates;
class IGeographicArea;
class ILandmark;
class ILandmarkList;
class IProgressListener;
class IRoute;
class ISearchPreferences;
class IString;
class ITransferStatistics;
template <class T>
class IList;
typedef IList<IAdminArea> IAdminAreaList;

class ISearchService {
 public:
  virtual ~ISearchService() {}
  // The first form of each search appends to the caller's list, the second
  // creates the list and stores it into the caller's pointer.
  virtual int32 SearchAddress(ILandmarkList* list, IProgressListener* listener, const IAddressInfo* address,
                              const IGeographicArea* filter, const ISearchPreferences* preferences,
                              int32 priority) = 0;
  virtual int32 SearchAddress(ILandmarkList** list, IProgressListener* listener, const IAddressInfo* address,
                              const IGeographicArea* filter, const ISearchPreferences* preferences,
                              int32 priority) = 0;
  virtual int32 SearchInArea(ILandmarkList* list, IProgressListener* listener, const IString* text,
                             const IGeographicArea* area, const ISearchPreferences* preferences, int32 priority) = 0;
  virtual int32 SearchInArea(ILandmarkList** list, IProgressListener* listener, const IString* text,
                             const IGeographicArea* area, const ISearchPreferences* preferences, int32 priority) = 0;
  virtual int32 SearchAlongRoute(ILandmarkList* list, IProgressListener* listener, const IRoute* route,
                                 const IString* text, const ISearchPreferences* preferences, int32 priority) = 0;
  virtual int32 SearchAlongRoute(ILandmarkList** list, IProgressListener* listener, const IRoute* route,
                                 const IString* text, const ISearchPreferences* preferences, int32 priority) = 0;
  virtual int32 SearchAround(ILandmarkList* list, IProgressListener* listener, const ICoordinates* position,
                             const ISearchPreferences* preferences, int32 priority) = 0;
  virtual int32 SearchAround(ILandmarkList** list, IProgressListener* listener, const ICoordinates* position,
                             const ISearchPreferences* preferences, int32 priority) = 0;
  // Every queued and running search ends with its cancellation error.
  virtual void CancelSearches() = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void Release() = 0;
};

class IAddressSearchService {
 public:
  virtual ~IAddressSearchService() {}
  // The result pointers must be null; the list is created for the caller.
  virtual int32 SearchCountry(IAdminAreaList** countries, const IString* text, IProgressListener* listener,
                              const ISearchPreferences* preferences) = 0;
  virtual int32 SearchCity(ILandmarkList** cities, const IAdminArea* country, const IString* text,
                           IProgressListener* listener, const ISearchPreferences* preferences) = 0;
  virtual int32 SearchStreet(ILandmarkList** streets, const ILandmark* city, const IString* text,
                             IProgressListener* listener, const ISearchPreferences* preferences) = 0;
  virtual int32 SearchHouseNumber(ILandmarkList** houseNumbers, const ILandmark* street, const IString* text,
                                  IProgressListener* listener, const ISearchPreferences* preferences) = 0;
  virtual int32 SearchCrossing(ILandmarkList** crossings, const ILandmark* street, const IString* text,
                               IProgressListener* listener, const ISearchPreferences* preferences) = 0;
  virtual void CancelSearches() = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void Release() = 0;
};

class IGuidedAddressSearch {
 public:
  // From the broadest to the finest; 12 (house numbers) and 13 (crossings)
  // both refine a street.
  enum TAddressDetailLevel : int32 {
    eLevelNone = 0,
    eLevel1 = 1,
    eLevel2 = 2,
    eLevel5 = 5,
    eLevel7 = 7,
    eLevel8 = 8,
    eLevelHouseNumber = 12,
    eLevelCrossing = 13,
  };
  class IPreferences {
   public:
    virtual int32 GetMaxResults() const = 0;
    virtual void SetMaxResults(int32 value) = 0;
    virtual void SetOfflineSearch(bool value) = 0;
    virtual bool IsOfflineSearch() const = 0;
    virtual void SetAuxiliaryFlag(bool value) = 0;
    virtual bool GetAuxiliaryFlag() const = 0;

   protected:
    ~IPreferences() {}
  };
  virtual ~IGuidedAddressSearch() {}
  virtual IPreferences& GetPreferences() = 0;
  virtual int32 Search(ILandmarkList** results, const ILandmark* parent, const IString* text,
                       TAddressDetailLevel level, IProgressListener* listener) = 0;
  // Always 0.
  virtual int32 CancelGuidedSearch() = 0;
  virtual TAddressDetailLevel GetMatchLevel(const ILandmark* landmark) const = 0;
  // A new list owned by the caller: the levels the landmark can be refined
  // to, ascending; null when it cannot be made.
  virtual IList<int>* GetAvailableLevels(const ILandmark* landmark) const = 0;
  // A new country result owned by the caller, for the ISO alpha-3 code.
  virtual ILandmark* CreateCountryLandmark(const IString* isoCode) const = 0;
  virtual ITransferStatistics* GetTransferStatistics() = 0;
  virtual void Release() = 0;
};

}  // namespace tq7Api
