// Centring the map on route instructions and traffic events: the search of
// the route's path link nearest to a point and the block of points a flight
// along the route is given.
#include <cstdlib>
#include <cstring>

#include "Engine/Navigation/NavigationSys.h"
#include "Platform/TQ7Platform.h"

void CNavigationSys::TScratchBlock::Release() {
  if (m_handle) tq7Platform::ReleaseScratchBuffer(m_handle);
  else std::free(m_cells);
  m_cells = nullptr;
  m_bytes = 0;
  m_handle = 0;
}

bool CNavigationSys::GetScratchBuffer(TScratchBlock& out, uint32 size, bool sizeIsCount, bool zero) {
  out.Release();
  const uint64 bytes = sizeIsCount ? uint64(size) * 16 : uint64(size);
  if (bytes == 0 || bytes > 0x7FFFFFFFu) return false;
  void* p = nullptr;
  tq7PScratchHandle handle = TQ7_SCRATCH_NONE;
  const uint32 whole = tq7Platform::GetScratchBufferSize(0);
  if (bytes <= whole / 2) tq7Platform::AcquireScratchBuffer(handle, p, 1);
  if (!p && bytes <= whole) tq7Platform::AcquireScratchBuffer(handle, p, 3);
  if (!p) {
    handle = TQ7_SCRATCH_NONE;
    p = std::malloc(size_t(bytes));
    if (!p) return false;
  }
  if (zero) std::memset(p, 0, size_t(bytes));
  out.m_cells = static_cast<double*>(p);
  out.m_bytes = uint32(bytes);
  out.m_handle = handle;
  return true;
}

int32 CNavigationSys::FindNearestRoutePoint(const vec2i& point, const CPathLinkArray& links, int32 last, int32 first,
                                            MapDistanceFn distance, void* context) {
  if (first < 0) first = 0;
  if (last >= int32(links.size())) last = int32(links.size()) - 1;
  if (last < first) return 0;
  auto measure = [&](int32 i) { return distance(context, point, links[uint32(i)].m_ptLinkFirstPoint); };
  while (last - first + 1 >= 10) {
    const int32 span = last - first;
    const int32 samples[5] = {first, first + span / 4, first + span / 2, first + span * 3 / 4, last};
    int32 best = 0;
    float bestDistance = measure(samples[0]);
    for (int32 k = 1; k < 5; ++k) {
      const float d = measure(samples[k]);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    // The links strictly between the nearest sample's neighbours (the ends
    // of the range stay in it).
    const int32 lo = best > 0 ? samples[best - 1] + 1 : samples[0];
    const int32 hi = best < 4 ? samples[best + 1] - 1 : samples[4];
    first = lo;
    last = hi;
  }
  int32 nearest = first;
  float nearestDistance = measure(first);
  for (int32 i = first + 1; i <= last; ++i) {
    const float d = measure(i);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = i;
    }
  }
  return nearest;
}

bool CNavigationSys::CancelPendingOnPan(TCentringRequest& request, const vec2i& camera, bool animating,
                                        uint32 productCode) {
  if (productCode == 48 || request.route == TCentringRequest::kNone || animating) return false;
  if (request.cameraStart.x == TCentringRequest::kNone) {
    request.cameraStart = camera;
    return false;
  }
  const int64 dx = int64(camera.x) - request.cameraStart.x, dy = int64(camera.y) - request.cameraStart.y;
  if (dx < 3 && dx > -3 && dy < 3 && dy > -3) return false;
  request.route = TCentringRequest::kNone;
  request.pendingEntry = TCentringRequest::kNone;
  return true;
}

void CNavigationSys::ReportCentringAnimation(tq7Api::IProgressListener*& listener, int32 animation,
                                             bool hasController, bool animating, int32 progress) {
  if (!listener || animation == 0 || !hasController) return;
  if (animating) {
    listener->NotifyProgress(progress);
    return;
  }
  listener->NotifyComplete(0, nullptr);
  listener = nullptr;
}
