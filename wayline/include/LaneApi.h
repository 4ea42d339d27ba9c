// The lane picture of a junction: every lane, left to right, with the
// arrows painted on it and the marking drawn beside it.
#pragma once
#include "ApiList.h"

namespace tq7Api {

// One arrow painted on a lane.
class ILaneDirection {
 public:
  virtual ~ILaneDirection() {}                                  // 0, 1
  virtual void Assign(const ILaneDirection& other) = 0;         // 2
  // The arrow kind, 0..13.
  virtual int GetDirection() const = 0;                         // 3
  // The arrow belongs to the way the route takes.
  virtual bool IsHighlighted() const = 0;                       // 4
};

// One lane.
class ILaneItem {
 public:
  enum TType { eLaneNormal = 0, eLaneType1 = 1, eLaneType2 = 2, eLaneTypeNone = 3 };
  virtual ~ILaneItem() {}                                       // 0, 1
  virtual void Assign(const ILaneItem& other) = 0;              // 2
  virtual IList<ILaneDirection>& GetDirections() = 0;           // 3
  // The marking drawn beside the lane: 0 none, 1..13 a marking kind.
  virtual int GetMarking() const = 0;                           // 4
  virtual int GetTypeCount() const = 0;                         // 5
  // eLaneTypeNone (3) outside 0..GetTypeCount()-1.
  virtual TType GetType(int index) const = 0;                   // 6
};

// All lanes of one junction.
class ILaneDetails {
 public:
  virtual ~ILaneDetails() {}                                    // 0, 1
  // Copies the lanes (not the marking side).
  virtual void Assign(const ILaneDetails& other) = 0;           // 2
  virtual IList<ILaneItem>& GetLanes() = 0;                     // 3
  // The side of each lane its marking is drawn on: 0 left, 1 right.
  virtual int GetMarkingSide() const = 0;                       // 4
};

}  // namespace tq7Api
