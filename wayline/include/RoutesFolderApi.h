// Saved trips: the trip files ("*.wpt") of one folder, listed newest first
// or by name, each with its name, waypoints, route preferences, path and
// time stamp.
#pragma once
#include "ApiString.h"
#include "LandmarkApi.h"
#include "RoutePreferencesApi.h"

namespace tq7Api {

class IRoutesFolder {
 public:
  virtual ~IRoutesFolder() {}                                                    // 0, 1
  // 0 newest file first (the default), 1 by file name ignoring case.
  virtual int SetSortOrder(int order) = 0;                                       // 2
  // -1 without a listing.
  virtual int GetCount() = 0;                                                    // 3
  // The getters return the folder's own objects, valid until the next call;
  // null on failure.
  virtual const IString* GetName(int index) = 0;                                 // 4
  virtual const IRoutePreferences* GetPreferences(int index) = 0;                // 5
  virtual const ILandmarkList* GetWaypoints(int index) = 0;                      // 6
  virtual const IString* GetFilePath(int index) = 0;                             // 7
  virtual const ITime* GetTimestamp(int index) = 0;                              // 8
  // Rewrites a trip; a null argument keeps the trip's value. A new name
  // moves the trip to the file chosen for that name.
  virtual int Update(int index, const IString* name, const ILandmarkList* waypoints,
                     const IRoutePreferences* preferences) = 0;                   // 9
  // Saves a new trip; a trip of the same name is rewritten with overwrite,
  // refused (-1) without.
  virtual int Add(const IString& name, const ILandmarkList& waypoints, const IRoutePreferences* preferences,
                  bool overwrite) = 0;                                            // 10
  virtual int RemoveItem(int index) = 0;                                         // 11
  virtual void RemoveAll() = 0;                                                  // 12
  virtual void Release() = 0;                                                    // 13
};

}  // namespace tq7Api
