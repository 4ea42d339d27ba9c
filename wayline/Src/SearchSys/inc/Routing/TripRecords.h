// Trip files: a waypoint list with its name and route preferences in a
// record database of one table.
//
// Current layout, table "Trip.mainTable" (version 2 header), records in key
// order: 0 the version text "EX_WPT_1", 1 the trip name, 2 the route
// preferences, then the waypoints (3 + i, or 4 + i after the GPS start
// stored under key 3). Old layout: table "Trip.Table" of waypoint records
// only. Readers take the records in key order and never look at the keys.
//
// Record bodies (little-endian): a text is a uint32 count of UTF-16 units
// followed by the units; a waypoint is int32 x, y (map units), int32 icon id
// and its texts 0-17; the preferences are the coding byte (2 written, 1 and
// 2 read), the flags byte and the check (flags XOR 0xAA; an int8 in coding
// 2, an int32 of which the low byte counts in coding 1).
#pragma once
#include "Engine/Graphics/BaseWaypoint.h"
#include "Platform/DString.h"
#include "Platform/Database/db_record.h"
#include "Platform/Database/db_table.h"

namespace tq7Api {
class IRoutePreferences;
}

// One text as the whole body.
class CTextBodyRecord : public dbrecord {
 public:
  explicit CTextBodyRecord(tq7PWString* text) : m_pText(text) {}
  bool read(tq7PStream& stream) override;
  bool write(tq7PStream& stream) override;

 protected:
  tq7PWString* m_pText;
};

class CVersionRecord : public CTextBodyRecord {
 public:
  explicit CVersionRecord(tq7PWString* text) : CTextBodyRecord(text) {}
};

class CNameRecord : public CTextBodyRecord {
 public:
  explicit CNameRecord(tq7PWString* text) : CTextBodyRecord(text) {}
};

class CPreferencesRecord : public dbrecord {
 public:
  enum : uint8 { kCoding = 2, kCheckMask = 0xAA };
  explicit CPreferencesRecord(tq7Api::IRoutePreferences* preferences) : m_pPreferences(preferences) {}
  // The flags byte of the seven preferences (bits spilling from a driving
  // mode above 1 or a car type above 3 land in the next field).
  static uint8 PackFlags(const tq7Api::IRoutePreferences& preferences);
  static void ApplyFlags(uint8 flags, tq7Api::IRoutePreferences& preferences);
  bool read(tq7PStream& stream) override;
  bool write(tq7PStream& stream) override;

 private:
  tq7Api::IRoutePreferences* m_pPreferences;
};

class CWptRecord : public dbrecord {
 public:
  explicit CWptRecord(CBaseWaypoint* waypoint) : m_pWaypoint(waypoint) {}
  void Bind(CBaseWaypoint* waypoint) { m_pWaypoint = waypoint; }
  // Fields read before a failed read stay set.
  bool read(tq7PStream& stream) override;
  bool write(tq7PStream& stream) override;

 private:
  CBaseWaypoint* m_pWaypoint;
};

// The two table classes: int32 keys, unique, with bodies, order 15. Their
// default record is a waypoint record bound to no waypoint.
class CTripTable : public dbTable15 {
 public:
  CTripTable() : m_DefaultRecord(nullptr) {}
  ~CTripTable() override {}
  dbrecord* GetCopyRecord() override { return &m_DefaultRecord; }

 private:
  CWptRecord m_DefaultRecord;
};

class CWptTable : public dbTable15 {
 public:
  CWptTable() : m_DefaultRecord(nullptr) {}
  ~CWptTable() override {}
  dbrecord* GetCopyRecord() override { return &m_DefaultRecord; }

 private:
  CWptRecord m_DefaultRecord;
};

namespace tripfile {
extern const wchar kMainTable[];  // "Trip.mainTable"
extern const wchar kOldTable[];   // "Trip.Table"
extern const wchar kVersion[];    // "EX_WPT_1"
// Free bytes every insertion needs on the volume of the file.
enum : uint32 { kMinFreeSpace = 102400 };
}  // namespace tripfile
