// The download of map areas for use without the network: every map tile of
// the maps covering the given areas, at every level, fetched ahead of time,
// with progress, cancellation and the service's own transfer counters.
#pragma once
#include "ApiList.h"
#include "ApiString.h"
#include "GeographicArea.h"
#include "ProgressListener.h"

namespace tq7Api {

class ITransferStatistics;

// The paths of the files that hold the fetched data.
typedef IList<IString> IStringList;

class IMapDownloaderService {
 public:
  virtual ~IMapDownloaderService() {}                                               // 0, 1
  // The upper bound of the summed area sizes, in square kilometres (20,000
  // at first).
  virtual int GetMaxArea() = 0;                                                     // 2
  virtual void SetMaxArea(int squareKilometres) = 0;                                // 3
  // Starts the download of the areas: 0 when it runs (the listener then hears
  // NotifyStart(true), progress and one NotifyComplete with 0, -1 a map could
  // not be read, -3 cancelled or -25 offline); -1 without the engine, -25
  // offline, -9 outside online map data, -12 the areas are too large, -14
  // no memory, -10 while this object's previous download or its clean-up
  // (1 ms after its last notice) runs (no notice follows a refused start).
  // fileNames, when given, receives the paths of the map and tile cache
  // files holding the data.
  virtual int DownloadMaps(const IList<IGeographicArea>* areas, IProgressListener* listener,
                           IStringList* fileNames) = 0;                              // 4
  // The running download ends with -3 once the tiles asked for arrived.
  virtual void CancelDownload() = 0;                                                // 5
  virtual ITransferStatistics* GetTransferStatistics() = 0;                         // 6
};

}  // namespace tq7Api
