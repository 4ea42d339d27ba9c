// The binary landmark list file: a list of landmarks with every field in a
// fixed order. Little-endian, no header: int32 record count, then per
// landmark int32 id, int32 store id, float64 latitude, longitude, altitude,
// horizontal and vertical accuracy, float64 latitude, longitude, altitude
// of the area's north-west then south-east corner, uint32 icon id, the 19
// address fields, name, description, additional text (each a string:
// uint16 byte count, then the UTF-16 units), int64 time stamp
// (microseconds since 1970), int32 contact count then per contact int8
// kind, value and label strings, int32 extra-text count then the texts.
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "LandmarkApi.h"

class CLandmarkListFile {
 public:
  // Longest string the file holds (its byte count is 16 bits); longer ones
  // are cut to this many units.
  enum : uint32 { kMaxStringUnits = 32767 };
  // 0; -5 when the file exists and overwrite is false; the last error code
  // (-6, or -9 after a recorded write failure) when the file cannot be
  // written. The list is written beside the file and moved over it, so a
  // failed write keeps the old file.
  static int32 WriteLandmarkListFile(const wchar* path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                                     bool overwrite);
  // Appends one landmark per record: 0 (also for a missing file), -6 when a
  // number or a string cannot be read (the landmarks before stay), -14 when
  // a string buffer cannot be had, or the negative result of adding.
  static int32 ReadLandmarkListFile(tq7Api::ILandmarkOutList& landmarks, const wchar* path);
  // The same over any stream positioned at the record count.
  static int32 ReadLandmarkList(tq7Api::ILandmarkOutList& landmarks, tq7PStream& stream);
  static bool WriteLandmarkList(tq7PStream& stream, const tq7Api::IList<tq7Api::ILandmark>& landmarks);
};
