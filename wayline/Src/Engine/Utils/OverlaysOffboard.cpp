#include "Engine/Utils/OverlaysOffboard.h"

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
const char kListFile[] = "overlay.list";
const char kListPartFile[] = "overlay.list.part";

CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }
}  // namespace

OverlaysOffboard::OverlaysOffboard() {}

OverlaysOffboard::~OverlaysOffboard() {}

bool OverlaysOffboard::IsOnline() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  CSceneMgr* scene = Scene();
  return engine && scene && engine->IsOffboardConnected() &&
         scene->GetOnlineDataStorage().GetState() == COnlineDataStorage::kReadWrite;
}

bool OverlaysOffboard::MakePath(tq7PWString& out, const char* name) {
  CSceneMgr* scene = Scene();
  if (!scene || !name) return false;
  const tq7PWString& folder = scene->GetOnlineDataStorage().GetPath();
  if (folder.IsEmpty()) return false;
  tq7PWString tail;
  if (!tail.AssignUTF8(name) || !out.Assign(folder.GetString())) return false;
  return out.Append(tail.GetString());
}

int32 OverlaysOffboard::RequestOverlaysList(tq7Api::IOverlaysListListener* listener) {
  (void)listener;
  if (m_busy) return -10;
  if (!IsOnline()) return -25;
  // The list transfer is not made here yet: nothing could be started.
  return -1;
}

int32 OverlaysOffboard::RequestOverlayInit(const std::shared_ptr<CMarkerOverlayManager>& owner, uint16 overlayId,
                                           const std::shared_ptr<tq7PWString>& partPath,
                                           tq7Api::IProgressListener* listener) {
  (void)owner, (void)overlayId, (void)partPath, (void)listener;
  return 0;
}

OverlaysOffboard::TSharedOverlaysList OverlaysOffboard::GetOverlaysList() {
  if (m_list) return m_list;
  TSharedPath path(new tq7PWString());
  if (!path || !MakePath(*path, kListFile)) return m_list;
  TSharedOverlaysList list(new TOverlaysList());
  TLanguageCode language("eng");
  if (CSceneMgr* scene = Scene()) scene->GetLanguage(language, false);
  OverlaysListLoaderImpl loader(path, language);
  if (list && loader.Load(list)) m_list = list;
  return m_list;
}

int32 OverlaysOffboard::FindOverlayInfo(uint16 id, OverlayInfo* out) const {
  TQ7_ASSERT_TEXT(out, "overlayInfo");
  if (!m_list) return 0;
  for (const CMarkerOverlayInfo& info : *m_list) {
    if (info.GetId() != id) continue;
    if (out) *out = info.GetOverlayInfo();
    return 1;
  }
  return 0;
}

void OverlaysOffboard::OnOverlaysListReceived(const TSharedOverlaysList& list, int32 result) {
  if (result == 0 && list) {
    tq7PWString from, to;
    if (!MakePath(from, kListPartFile) || !MakePath(to, kListFile) ||
        !tq7PFiles::MoveFile(from.GetString(), to.GetString(), true))
      TQ7_ASSERT_TEXT(false, "false");
    m_list = list;
    CMarkerOverlayRegistry* registry = CMarkerOverlayRegistry::Get();
    TQ7_ASSERT_TEXT(registry, "overlaysManager != NULL");
    if (registry) registry->UpdateOverlayInfos(*list);
  }
  m_busy = false;
}
