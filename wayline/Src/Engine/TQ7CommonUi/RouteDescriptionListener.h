// Told by the common UI's navigation control about the description of the
// route it holds: being rebuilt, ready again, or gone.
#pragma once

namespace tq7Api {

class ITQ7RouteDescriptionListener {
 public:
  virtual void descriptionUpdating() = 0;
  virtual void descriptionUpdated() = 0;
  virtual void descriptionRemoved() = 0;

 protected:
  ~ITQ7RouteDescriptionListener() {}
};

}  // namespace tq7Api
