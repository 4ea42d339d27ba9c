// The SMS text of a landmark or a short route (at most five waypoints), as
// exchanged between devices: one field per line behind a header line that
// names the kind, the format version and a checksum.
#pragma once
#include "ApiString.h"
#include "LandmarkApi.h"

namespace tq7Api {

class IDmSms {
 public:
  virtual ~IDmSms() {}                                                                     // 0, 1
  // A new list (the caller's) with the landmark or the route's waypoints;
  // 0, -15 for a text that is not one, -14 without memory.
  virtual int Import(ILandmarkList*& out, IString& routeName, IString& provider, IString& extra,
                     const IString& text) = 0;                                              // 2
  // One landmark gives the landmark text, more the route text (-15 when it
  // cannot be made).
  virtual int Export(IString& out, const ILandmarkList& landmarks, const IString& routeName, const IString& provider,
                     const IString& extra) = 0;                                             // 3
};

class IDmSmsTest : public IDmSms {
 public:
  // Imports the UTF-16 text of a file (at most 4096 bytes); status receives
  // one of "File not found", "Read error", "The SMS is OK", "Format Not
  // Recognized", "Not Enough Memory", "Unknown error" (room for 32 units).
  virtual void ImportFile(ILandmarkList& out, wchar* status, const wchar* path) = 0;         // 4
  // Writes the text of the list (route name "Test", provider "TQ7", extra
  // "<<EXTRA>>") as UTF-16 code units; true when it could be made.
  virtual bool ExportFile(const wchar* path, const ILandmarkList& landmarks) = 0;            // 5
};

}  // namespace tq7Api
