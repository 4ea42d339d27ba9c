// What the AR controller tells about the map services it makes: created,
// destroyed, entering and leaving AR mode, starting and stopping to render.
#pragma once

namespace tq7Api {
class IMapService;
}

class ITQ7AugRealListener {
 public:
  virtual bool OnMapServiceCreated(tq7Api::IMapService* service) = 0;
  virtual bool OnMapServiceDestroyed(tq7Api::IMapService* service) = 0;
  virtual bool OnStartARMode(tq7Api::IMapService* service) = 0;
  virtual bool OnStopARMode(tq7Api::IMapService* service) = 0;
  virtual bool OnStartRendering(tq7Api::IMapService* service) = 0;
  virtual bool OnStopRendering(tq7Api::IMapService* service) = 0;

 protected:
  ~ITQ7AugRealListener() {}
};
