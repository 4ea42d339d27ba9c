// The SMS text of landmarks and routes behind tq7Api::IDmSmsTest, and the
// functions that write and read it.
#pragma once
#include <DmSmsApi.h>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

namespace DM {

enum DerializationError { eAccepted = 0, eFormatNotRecognized = 1, eChecksumMismatch = 3 };

// The landmark text of one landmark (the extra line only when extra is not
// empty).
void serialize(tq7PWString& text, const ILandmark& landmark, const tq7PWString& provider, const tq7PWString& extra);
// The route text of at most five of the waypoints (the first four and the
// last); 1 when fewer than two are given or one cannot be written (the text
// made so far stays), else 0.
int32 serializeRoute(tq7PWString& text, const ILandmarkList& waypoints, const tq7PWString& routeName,
                     const tq7PWString& provider, const tq7PWString& extra);
DerializationError verifyBuffer(const wchar* buffer, unsigned short length);
int32 deserializeLocation(ILandmark& landmark, tq7PWString& provider, tq7PWString& extra, const wchar* begin,
                          const wchar* end);
int32 deserializeRoute(ILandmarkList& out, tq7PWString& routeName, tq7PWString& provider, tq7PWString& extra,
                       const wchar* begin, const wchar* end, ILandmark& scratch);
int32 readLocationName(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end);
int32 readCoordinates(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end);
int32 readAddress(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end);
int32 readContacts(ILandmark& landmark, tq7PWString& scratch, const wchar*& cursor, const wchar* end);
// "52.37N 4.9E" (the line is changed in place); false for anything else.
bool ParseWgsPosition(double& latitude, double& longitude, wchar* begin, wchar* end);
// "%.6f" of |value| without trailing zeros and point, then the letter.
void formatCoordinate(tq7PWString& text, wchar positive, wchar negative, double value);
void appendCoordinates(tq7PWString& text, const ICoordinates& coordinates);
// false (flag set, nothing written) for a waypoint without name, address
// line and city.
void writeWaypoint(tq7PWString& text, bool& cannotWrite, const ILandmark& landmark);

}  // namespace DM

class CDmSms : public IDmSmsTest, public tq7Alloc {
 public:
  CDmSms() {}
  ~CDmSms() override {}
  int Import(ILandmarkList*& out, IString& routeName, IString& provider, IString& extra,
             const IString& text) override;
  int Export(IString& out, const ILandmarkList& landmarks, const IString& routeName, const IString& provider,
             const IString& extra) override;
  void ImportFile(ILandmarkList& out, wchar* status, const wchar* path) override;
  bool ExportFile(const wchar* path, const ILandmarkList& landmarks) override;

  int Import(ILandmarkList& out, IString& routeName, IString& provider, IString& extra, const IString& text);
};

}  // namespace tq7Api
