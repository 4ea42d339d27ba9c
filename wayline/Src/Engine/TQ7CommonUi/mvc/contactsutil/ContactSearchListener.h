// How a screen that asked for a person of the address book hears the
// outcome of the pick. The landmark and the list stay the contacts
// manager's.
#pragma once
#include <LandmarkApi.h>

namespace mvc {

class ITQ7ContactSearchListener {
 public:
  virtual ~ITQ7ContactSearchListener() {}
  virtual void OnContactLocated(const tq7Api::ILandmark* place) = 0;
  // null: nothing found.
  virtual void OnContactSearchCompleted(const tq7Api::ILandmarkList* places) = 0;
};

}  // namespace mvc
