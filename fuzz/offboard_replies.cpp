// Online route and search replies decoded into the engines. The first byte
// chooses the reply (bit 7: search, else route) and the slice size (1 + low
// 4 bits; 0 in the low 4 bits feeds the rest whole); the rest is the reply,
// fed in slices and then ended. A route engine with two alternatives, local
// waypoints and an extra waypoint receives it.
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/OffboardProcessing.h"
#include "fuzz_support.h"

namespace {

template <typename F>
void Slices(const uint8* data, size_t size, size_t slice, F feed) {
  for (size_t at = 0; at < size; at += slice) {
    if (!feed(data + at, uint32(std::min(slice, size - at)))) break;
  }
}

void Route(const uint8* data, size_t size, size_t slice) {
  CRoutingEngine* e[3];
  for (auto*& x : e) {
    x = CRoutingEngine::Create();
    FUZZ_CHECK(x->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr));
  }
  e[0]->AddAlternativeRoute(e[1], 1);
  e[0]->AddAlternativeRoute(e[2], 2);
  tq7std::deque<TWayPoint> local;
  TWayPoint w;
  w.SetText(0, tq7PWString(u"Start"));
  local.push_back(w);
  e[0]->GetWaypoints()->SwapStorage(local);
  e[0]->GetOnlineValues().m_arrSummaryFlags[4] = size & 1;
  bool failed = false;
  Slices(data, size, slice, [&](const uint8* p, uint32 n) {
    const bool ok = e[0]->DecodeOnlineRouteResponse(p, n);
    FUZZ_CHECK(!failed || !ok);  // a failed reply stays failed
    failed = !ok;
    return true;
  });
  FUZZ_CHECK(e[0]->DecodeOnlineRouteResponse(nullptr, 0));
  FUZZ_CHECK(e[0]->AltRouteCount() <= CRoutingEngine::kAltRoutes);
  for (auto* x : e) CRoutingEngine::Destroy(x);
}

void Search(const uint8* data, size_t size, size_t slice) {
  CLocationEngine l;
  Slices(data, size, slice, [&](const uint8* p, uint32 n) { return l.DecodeOnlineSearchResponse(p, n); });
  for (uint32 i = 0; i < l.m_results.admins.size(); ++i) {
    const TAdminData& a = l.m_results.admins[i];
    FUZZ_CHECK(a.name[TAdminData::kNameUnits - 1] == 0 && a.levelNames[TAdminData::kLevelNameUnits - 1] == 0);
  }
  FUZZ_CHECK(l.DecodeOnlineSearchResponse(nullptr, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = tq7Platform::Init(0) == 1;
  FUZZ_CHECK(ready);
  if (size < 1 || size > 1 << 15) return 0;
  const size_t n = size - 1;
  const size_t slice = (data[0] & 15) ? 1 + (data[0] & 15) : (n ? n : 1);
  if (data[0] & 0x80)
    Search(data + 1, n, slice);
  else
    Route(data + 1, n, slice);
  return 0;
}
