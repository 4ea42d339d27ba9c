// A resource root the product start runs over: string resources, the world
// map, the globe's texture and an empty read-only icon database under each
// base folder; the Andorra map is written by the tests that route.
#pragma once
#include <string>

#include "Icon/IconDatabase.h"
#include "Platform/Startup/StaticData.h"
#include "support/service_host.h"

namespace apiimpl_test {

// An icon database with its icon table and no icons (the platform is
// started for the writing when it is not running).
inline bool WriteIconDb(const std::string& path) {
  wayline_test::MakeFile(path);
  const bool own = !CStaticData::Exists();
  if (own && CStaticData::Create(nullptr) != 1) return false;
  bool ok;
  {
    tq7PWString p(path.c_str());
    dbDatabase db;
    ok = db.Create(p.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false) && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
  }
  if (own) CStaticData::Destroy();
  return ok;
}

struct RootParts {
  bool worldMap = true;
  bool iconDb = true;
};

inline bool FillProductRoot(const std::string& base, RootParts parts = RootParts()) {
  wayline_test::WriteEngineResources(base, parts.worldMap);
  return !parts.iconDb || WriteIconDb(base + "Data/Res/Icon.db");
}

}  // namespace apiimpl_test
