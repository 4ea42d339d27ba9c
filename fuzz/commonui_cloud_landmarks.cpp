// Store files ("*.lmk") the cloud delivers to the user landmark stores: the
// file's landmarks loaded as a delivered copy is, the merge's reads of them
// (sorted oldest first, update stamps, alert fields and alert zones), and
// the list view over them sorted by every key and filtered by their names.
// The first byte of the seeds of the landmark files target says the rest is
// a store file (odd) or a record (even): odd inputs are read without it,
// even ones whole.
#include <cstdio>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "wayline_fuzz.h"

namespace {

struct Zones : tq7CommonUi::ILandmarkStoreHost {
  tq7Api::ITQ7CommonUiSettings* GetSettings() override { return nullptr; }
  int32 GetCurrentPosition(tq7Api::ICoordinates& out) override {
    out.Set(42.5, 1.5, 0);
    return 0;
  }
  tq7Api::IMapService* GetMapService() override { return nullptr; }
  tq7PWString GetCloudFolder() override { return tq7PWString(); }
  void UpdateContentOnCloud(const tq7PWString&) override {}
  void AddAlertZone(double, double, int32, const tq7PWString& id) override { count += int(id.GetLength()); }
  void RemoveAlertZone(const tq7PWString&) override { --count; }
  int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size > 0 && (data[0] & 1)) ++data, --size;
  const std::string path = dir + "delivered.lmk";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  auto* list = new tq7ApiImpl::CLandmarkListImpl();
  if (CLandmarkStore::LoadLandmarksFromFile(tq7PWString(path.c_str()).GetString(), *list, -1) != 0) {
    list->Release();
    return 0;
  }
  Zones zones;
  for (int i = 0; i < list->Count(); ++i) {
    const CJSRLandmark* l = list->At(i);
    if (mvc::GetAlertInteger64(l, tq7CommonUi::CTQ7CommonUiLandmarkStore::kUpdateStampKey) < 0) ++zones.count;
    tq7CommonUi::CTQ7CommonUiLandmarkStore::RegisterAlert(l, &zones);
  }
  tq7CommonUi::TCommonUiLandmarkView view;
  if (view.SetSource(list) != 0) {
    list->Release();
    return 0;
  }
  const tq7ApiImpl::TCoordinates reference(42.5, 1.5);
  for (int32 key = 1; key <= 4; ++key) {
    view.Sort(tq7Api::TLandmarkSortKeys(key, 5 - key, 0, &reference), key % 2 == 0);
    view.Sort(tq7Api::TLandmarkSortKeys(key, 5 - key, 0, &reference), key % 2 != 0);
  }
  for (int i = 0; i < view.Count() && i < 4; ++i) {
    tq7ApiImpl::TTextFilterImpl filter;
    filter.SetText(view.GetAt(i)->GetName());
    tq7Api::TCommonUiLandmarkFilter criteria;
    criteria.filter = &filter;
    view.ApplyFilter(criteria);
  }
  return 0;
}
