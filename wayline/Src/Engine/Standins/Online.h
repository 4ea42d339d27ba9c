// Stand-in of the online data services: the online connection with its
// state word and the overlay connection.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/TQ7Types.h"

// The application's listener of connection changes.
class IConnectionStatusListener {
 public:
  virtual ~IConnectionStatusListener() {}
  virtual void OnConnectionStatusUpdate(int32 state) = 0;
};

class HTTPOffboard : public tq7Alloc {
 public:
  STANDIN_NEW(HTTPOffboard)
  HTTPOffboard() {}
  ~HTTPOffboard() { standin::Record("~HTTPOffboard"); }
  int32 GetState() const { return state; }
  void Disconnect() {
    standin::Record("HTTPOffboard::Disconnect");
    state = 0;
  }
  bool DownloadTiles(uint32 mapId, int32 fileNumber) {
    standin::Record("HTTPOffboard::DownloadTiles %u %d", mapId, fileNumber);
    return !standin::Fails("HTTPOffboard::DownloadTiles");
  }
  int32 state = 0;
  IConnectionStatusListener* statusListener = nullptr;
};

class OverlaysOffboard : public tq7Alloc {
 public:
  STANDIN_NEW(OverlaysOffboard)
  OverlaysOffboard() {}
  ~OverlaysOffboard() { standin::Record("~OverlaysOffboard"); }
};
