// The parts of the alarm service that need no engine: the ranked table of
// at most 20 landmark alarms over a pool of landmark records allocated
// once (reordering moves record pointers, never records), and the geometry
// of a check (the distance scales for the current latitude, distances in
// metres, and the trapezoid ahead of the vehicle).
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Imaging/Vector.h"

class CLandmarkAlarmTable {
 public:
  enum : int32 { kCapacity = 20, kKinds = 14 };
  struct TEntry {
    CJSRLandmark* landmark;
    int32 kind;
    int32 distance;
  };

  CLandmarkAlarmTable();
  ~CLandmarkAlarmTable();
  CLandmarkAlarmTable(const CLandmarkAlarmTable&) = delete;
  CLandmarkAlarmTable& operator=(const CLandmarkAlarmTable&) = delete;

  // The rank of a store kind (a lower rank sorts first); kinds outside
  // 0-13 (a landmark of an unknown store) rank last.
  static int32 Rank(int32 kind);
  // Places an alarm by rank, then by distance within one kind, and
  // returns its landmark record emptied for the caller to fill; a full
  // table drops its last entry, or answers null when the alarm ranks
  // after all of them.
  CJSRLandmark* Insert(int32 distance, int32 kind);
  // Whether Insert would keep the alarm (the table has room, or it ranks
  // before the last entry).
  bool WouldKeep(int32 distance, int32 kind) const;
  void Clear() { m_count = 0; }
  int32 GetCount() const { return m_count; }
  const TEntry& At(int32 i) const { return m_entries[i]; }

 private:
  bool Precedes(const TEntry& e, int32 distance, int32 kind) const;

  CJSRLandmark* m_pool;
  TEntry m_entries[kCapacity];
  int32 m_count = 0;
};

// Map units are hundred-thousandths of a degree (x longitude, y latitude).
class CAlarmGeometry {
 public:
  // Half-metres per map unit with 29 fraction bits.
  static constexpr int64 kScale = 1194623678;

  // The cosine of a latitude (map units) in single precision, its
  // magnitude clamped into 30 to 60 degrees.
  static float ClampedCos(int32 latitude);
  // The scales at a latitude: north-south kScale, east-west the clamped
  // cosine times kScale, multiplied in double precision and rounded.
  void SetLatitude(int32 latitude);
  int64 EastWest() const { return m_eastWest; }
  int64 NorthSouth() const { return m_northSouth; }
  // Whole metres between two points with the current scales.
  int32 Distance(const vec2i& a, const vec2i& b) const;

  // The five-point trapezoid ahead of position (the near edge through it
  // with half-width r / 4, the far edge r ahead with half-width r; the
  // fifth point closes it) and its bounding rectangle. The polygon is
  // reallocated only when it holds another number of points.
  static void BuildTrapezoid(const vec2i& position, int32 r, float headingCos, float headingSin,
                             std::vector<vec2i>& polygon, recti& bounds);

 private:
  int64 m_eastWest = kScale;
  int64 m_northSouth = kScale;
};
