// What a caller of the position services hears: a position listener
// noting each position (as a fix, with its method), its status and
// latitude, which can write each valid position into a stream and register
// itself again with the position service from inside the call (a number of
// times, or always); a position stream's listener counting its new-position calls;
// a source stream's listener counting the ends of the stream.
#pragma once
#include <PositionApi.h>

#include <vector>

#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/PositionStream.h"

namespace wayline_test {

// A position as the caller reads it back.
struct PositionFix {
  int dayMs;
  double lat, lon, altitude, speed, course;
  bool valid, hasSpeed, hasCourse;
};

// The milliseconds of the position's source time into its day.
inline int DayMs(const tq7Api::IPosition& p) {
  const tq7Api::ITime& t = p.GetSourceTime();
  return ((t.GetHour() * 60 + t.GetMinute()) * 60 + t.GetSecond()) * 1000 + t.GetMillisecond();
}

inline PositionFix FixOf(const tq7Api::IPosition& p) {
  const tq7Api::ICoordinates& c = p.GetQualifiedCoordinates().GetCoordinates();
  return {DayMs(p), c.GetLatitude(), c.GetLongitude(), c.GetAltitude(), p.GetSpeed(), p.GetCourse(),
          p.IsValid(),  p.HasSpeed(),   p.HasCourse()};
}

class PositionRecorder : public tq7Api::IPositionListener {
 public:
  void PositionInfoUpdated(const tq7Api::IPosition& p, int status) override {
    fixes.push_back(FixOf(p));
    methods.push_back(p.GetMethod());
    statuses.push_back(status);
    lats.push_back(p.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
    if (stream && p.IsValid()) written += stream->Write(p) == 0;
    if (service && addsLeft > 0) {
      --addsLeft;
      service->AddListener(this, 1000);
    }
    if (service && addAlways) service->AddListener(this, 1000);
  }
  std::vector<PositionFix> fixes;
  std::vector<int32> methods;
  std::vector<int> statuses;
  std::vector<double> lats;
  tq7Api::IPositionStream* stream = nullptr;
  int written = 0;
  tq7ApiImpl::CPositionService* service = nullptr;
  int addsLeft = 0;
  bool addAlways = false;
};

class CountingStreamListener : public tq7ApiImpl::CPositionStream::TPositionStreamListener {
 public:
  void OnNewPositions() override { ++calls; }
  int calls = 0;
};

struct StreamEndCounter : tq7Api::IPositionSourceStream::IListener {
  void EndOfStream() override { ++ends; }
  int ends = 0;
};

}  // namespace wayline_test
