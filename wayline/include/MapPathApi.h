// A line the map services draw: made by the services manager over a
// coordinate list or a position stream, and given back with Release.
#pragma once

namespace tq7Api {

class IPath {
 public:
  virtual ~IPath() {}
  virtual void Release() = 0;
};

}  // namespace tq7Api
