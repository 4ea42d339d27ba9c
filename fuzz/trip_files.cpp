// Trip files. The first byte chooses the form: bit 0 clear, the rest is a
// list of record bodies (each an 8-bit length and its bytes) stored under
// keys 0, 1, 2, ... of the current table ("Trip.mainTable"), or with bit 1
// of the old one ("Trip.Table"), in a database written here; bit 0 set, the
// rest is the whole file. The file is loaded into a waypoint list and its
// name read; a trip that loads is saved again, and the saved file must load
// with the same waypoints, name and preferences.
#include <string>
#include <vector>

#include "Platform/StrOps.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "SearchSys/inc/Routing/TripRecords.h"
#include "support/route_options.h"
#include "wayline_fuzz.h"

namespace {

class Body : public dbrecord {
 public:
  Body(const uint8_t* d, size_t n) : data(d), size(n) {}
  bool read(tq7PStream&) override { return false; }
  bool write(tq7PStream& s) override { return size == 0 || s.Write(data, uint32(size)) == size; }
  const uint8_t* data;
  size_t size;
};

void WriteTrip(const std::string& path, const uint8_t* data, size_t size, bool old) {
  dbDatabase db;
  const std::u16string wide = fuzz::Wide(path);
  if (!db.Create(wide.c_str(), nullptr, 0)) return;
  CTripTable table;
  if (table.Create(db, old ? tripfile::kOldTable : tripfile::kMainTable, 0, true, false, 0, 0, false)) {
    size_t at = 0;
    for (int32 key = 0; at < size && key < 32; ++key) {
      size_t n = data[at++];
      if (n > size - at) n = size - at;
      Body body(data + at, n);
      at += n;
      if (!table.Insert(key, body, 0, 0)) break;
    }
    table.Close();
  }
  db.Close(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const std::string path = dir + "Fuzz.trip";
  if (data[0] & 1)
    fuzz::WriteFile(path, data + 1, size - 1);
  else
    WriteTrip(path, data + 1, size - 1, (data[0] & 2) != 0);
  const tq7PWString wpath(fuzz::Wide(path).c_str());

  tq7ApiImpl::CRoutePreferencesImpl prefs;
  IWaypointsEng* list = CreateWaypointsEngine();
  list->SetPreferences(&prefs);
  tq7PWString name;
  list->LoadNameFromTrip(wpath, name);
  if (list->Load(wpath)) {
    const std::string again = dir + "Again.trip";
    const tq7PWString wagain(fuzz::Wide(again).c_str());
    FUZZ_CHECK(list->Save(wagain, true, false) == IWaypointsEng::eSaveOk);
    const int32 count = list->GetCount();
    const tq7PWString saved = list->GetName();
    const std::vector<int32> before = wayline_test::RouteOptionValues(prefs);
    std::vector<vec2i> positions;
    for (int32 i = 0; i < count; ++i) positions.push_back(list->GetWaypoint(i)->GetPosition());
    FUZZ_CHECK(list->Load(wagain));
    FUZZ_CHECK(list->GetCount() == count);
    for (int32 i = 0; i < count; ++i) FUZZ_CHECK(list->GetWaypoint(i)->GetPosition() == positions[size_t(i)]);
    FUZZ_CHECK(TQ7StrCmp(list->GetName().GetString(), saved.GetString()) == 0);
    FUZZ_CHECK(wayline_test::RouteOptionValues(prefs) == before);
  }
  DestroyWaypointsEngine(list);
  return 0;
}
