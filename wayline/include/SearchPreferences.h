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
  virtual ~ISearchPreferences() {}                                          // 0, 1
  virtual int32 GetMaxResults() const = 0;                                  // 2
  virtual void SetMaxResults(int32 value) = 0;                              // 3
  // Exact keyword matching of the offline search.
  virtual bool GetOption1() const = 0;                                      // 4
  virtual void SetOption1(bool value) = 0;                                  // 5
  // Seconds; a search still running after it ends with the time-out error.
  virtual int32 GetNumber1() const = 0;                                     // 6
  virtual void SetNumber1(int32 seconds) = 0;                               // 7
  // Addresses are searched.
  virtual bool GetOption2() const = 0;                                      // 8
  virtual void SetOption2(bool value) = 0;                                  // 9
  virtual bool SearchContacts() const = 0;                                  // 10
  virtual void SetSearchContacts(bool value) = 0;                           // 11
  // World cities are searched.
  virtual bool GetOption3() const = 0;                                      // 12
  virtual void SetOption3(bool value) = 0;                                  // 13
  virtual bool GetOption4() const = 0;                                      // 14
  virtual void SetOption4(bool value) = 0;                                  // 15
  // Points of interest are searched.
  virtual bool GetOption5() const = 0;                                      // 16
  virtual void SetOption5(bool value) = 0;                                  // 17
  // The landmark stores and their categories searched.
  // (The selection's own operations are not const; it is handed out as is.)
  virtual ILandmarkStoresSelection& GetStoresSelection() const = 0;         // 18
  virtual void GetText(IString& out) const = 0;                             // 19
  virtual void SetText(const IString& text) = 0;                            // 20
  // The centre of searches without a position of their own.
  virtual const ICoordinates& GetReferencePosition() const = 0;             // 21
  // Null makes the position invalid.
  virtual void SetReferencePosition(const ICoordinates* position) = 0;      // 22
  // Chooses between the online (false) and the offline map search.
  virtual void SetOption6(bool value) = 0;                                  // 23
  virtual bool GetOption6() const = 0;                                      // 24
  // Handed to every dataset searched; a negative value is not kept.
  virtual void SetNumber2(int32 value) = 0;                                 // 25
  virtual int32 GetNumber2() const = 0;                                     // 26
  // 1: a free-text search runs in its second scenario.
  virtual void SetNumber3(int32 value) = 0;                                 // 27
  virtual int32 GetNumber3() const = 0;                                     // 28
  // The ISO 3166 alpha-3 code a free-text search is limited to (empty: none).
  virtual const IString& GetCountryCode() const = 0;
  virtual void SetCountryCode(const IString& code) = 0;
};

}  // namespace tq7Api
