#include "Platform/Startup/PlatformMembers.h"

#include <curl/curl.h>

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/NotificationsManager.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/RegExp.h"

namespace {

int32 MakeRegistries(void**) { return tq7PRegistries::Init(); }
void DestroyRegistries(void*) { tq7PRegistries::Shutdown(); }

int32 MakeThickLineArea(void** object) {
  if (_PThickLineShared::StartUp() != 1) return 0;
  *object = _PThickLineShared::Get();
  return 1;
}
void DestroyThickLineArea(void*) { _PThickLineShared::ShutDown(); }

int32 MakeCVGRenderer(void** object) {
  CCVGRenderer* renderer = new CCVGRenderer();
  if (!renderer) return 0;
  if (!renderer->Init()) {
    delete renderer;
    return 0;
  }
  CCVGRenderer::SetShared(renderer);
  *object = renderer;
  return 1;
}
void DestroyCVGRenderer(void* object) {
  CCVGRenderer* renderer = static_cast<CCVGRenderer*>(object);
  if (CCVGRenderer::GetShared() == renderer) CCVGRenderer::SetShared(nullptr);
  delete renderer;
}

int32 MakeRegExp(void**) { return tq7PRegExp::InitLibrary() ? 1 : 0; }
void DestroyRegExp(void*) { tq7PRegExp::ShutdownLibrary(); }

static_assert(CURL_GLOBAL_ALL == 3, "all global parts of libcurl");
int32 MakeCurl(void**) { return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK ? 1 : 0; }
void DestroyCurl(void*) { curl_global_cleanup(); }

enum : uint32 { kPoolChannels = 5, kPoolPerOwner = 2, kPoolQueue = 20 };

int32 MakeConnectionPool(void** object) {
  HTTPConnectionPool* pool = new HTTPConnectionPool(kPoolChannels);
  if (!pool) return 0;
  tq7PRegistries::SetProxy(nullptr, 0, 0);
  pool->SetLimits(kPoolChannels, kPoolPerOwner, kPoolQueue);
  *object = pool;
  return 1;
}
void DestroyConnectionPool(void* object) { delete static_cast<HTTPConnectionPool*>(object); }

int32 MakeNotifications(void** object) {
  tq7PNotificationsManager* manager = new tq7PNotificationsManager();
  if (!manager) return 0;
  tq7PNotificationsManager::SetInstance(manager);
  *object = manager;
  return 1;
}
void DestroyNotifications(void* object) { delete static_cast<tq7PNotificationsManager*>(object); }

int32 MakeDownloadManager(void** object) {
  tq7PDownloadManager* manager = new tq7PDownloadManager();
  *object = manager;
  return manager ? 1 : 0;
}
void DestroyDownloadManager(void* object) { delete static_cast<tq7PDownloadManager*>(object); }

// The folder listing of FindFile: the first path of the sorted listing.
int32 FindFirstFile(tq7PWString& folderInOut, const wchar* pattern) {
  tq7PFolderData listing(folderInOut.GetString());
  listing.ReadFolder(pattern, false);
  const wchar* first = listing.GetName(0);
  if (!first) return 0;
  return folderInOut.Assign(first) ? 1 : 0;
}

}  // namespace

void TQ7InstallPlatformMembers() {
  tq7PSystem::SetFindFileHandler(&FindFirstFile);
  tq7Platform::SetMemberHooks(TQ7_MEMBER_REGISTRIES, {&MakeRegistries, &DestroyRegistries});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_THICK_LINE, {&MakeThickLineArea, &DestroyThickLineArea});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CVG_RENDERER, {&MakeCVGRenderer, &DestroyCVGRenderer});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_REGEXP, {&MakeRegExp, &DestroyRegExp});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CURL, {&MakeCurl, &DestroyCurl});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_CONNECTION_POOL, {&MakeConnectionPool, &DestroyConnectionPool});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_NOTIFICATIONS, {&MakeNotifications, &DestroyNotifications});
  tq7Platform::SetMemberHooks(TQ7_MEMBER_DOWNLOAD_MANAGER, {&MakeDownloadManager, &DestroyDownloadManager});
}
