/*
 * Draws icons by id into one off-screen bitmap that both pixel getters share, so a call to either
 * overwrites or frees what the other returned. The bitmap is kept while the requested size stays
 * the same and replaced when it changes. One getter draws through ModelItem, the other takes an
 * icon object from the engine's database, renders it and releases it. The application's view
 * factory pointer is also kept here, stored but not owned.
 */
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Icon/IconService.h"
#include "Platform/Startup/StaticData.h"

#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"

namespace {

mvc::OffBitmap*& IconBitmap() {
  static mvc::OffBitmap* bitmap = nullptr;
  return bitmap;
}

mvc::GenericViewFactory*& Factory() {
  static mvc::GenericViewFactory* factory = nullptr;
  return factory;
}

}  // namespace

uint32* GetIconPixels(int32 iconId, int32 width, int32 height) {
  if (iconId == -1 || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  mvc::OffBitmap*& bitmap = IconBitmap();
  if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height) {
    // Pixel pointers from earlier calls end here. If create then gives null, null is what stays
    // stored, and the next call tries again.
    delete bitmap;
    bitmap = mvc::OffBitmap::create(width, height);
    if (!bitmap) return nullptr;
  } else {
    mvc::OffBitmap::clearPixels(bitmap);
  }
  return ModelItem::drawIconById(*bitmap, iconId);
}

namespace {

// The engine's own icon database, else the installed service.
tq7Api::Icon::Service* DatabaseService() {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::IIconDatabase* db = manager ? manager->GetIconDatabase() : nullptr;
  // The database need not implement the service interface; the cast then gives null and the
  // installed service is used.
  tq7Api::Icon::Service* icons = db ? dynamic_cast<tq7Api::Icon::Service*>(db) : nullptr;
  return icons ? icons : tq7Api::Icon::InstalledService();
}

}  // namespace

tq7Api::IIcon* TakeDatabaseIcon(int32 iconId) {
  tq7Api::Icon::Service* icons = iconId == -1 ? nullptr : DatabaseService();
  tq7Api::IIcon* icon = nullptr;
  if (!icons || icons->GetIcon(icon, uint32(iconId)) != 0) return nullptr;
  return icon;
}

uint32* RenderDatabaseIcon(tq7Api::IIcon& icon, mvc::OffBitmap& bitmap) {
  mvc::OffBitmap::clearPixels(&bitmap);
  tq7Api::Icon::Service* icons = DatabaseService();
  // 0xFFFFFFFF is the id -1 seen as unsigned, the same "no icon" value the other functions refuse.
  if (!icons || icon.GetId() == 0xFFFFFFFFu || icons->RenderIcon(bitmap, icon, false) != 0) return nullptr;
  return bitmap.lock();
}

uint32* GetDatabaseIconPixels(int32 iconId, int32 width, int32 height) {
  if (iconId == -1 || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::IIconDatabase* db = manager ? manager->GetIconDatabase() : nullptr;
  if (!db || !dynamic_cast<tq7Api::Icon::Service*>(db)) return GetIconPixels(iconId, width, height);
  tq7Api::IIcon* icon = TakeDatabaseIcon(iconId);
  if (!icon) return nullptr;
  mvc::OffBitmap*& bitmap = IconBitmap();
  if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height) {
    delete bitmap;
    bitmap = mvc::OffBitmap::create(width, height);
  }
  // A bitmap that could not be created gives null here instead of an early return, so the icon is
  // still released below.
  uint32* pixels = bitmap ? RenderDatabaseIcon(*icon, *bitmap) : nullptr;
  icon->Release();
  return pixels;
}

void ReleaseIconPixels() {
  delete IconBitmap();
  IconBitmap() = nullptr;
}

namespace mvc {

void SetViewFactory(GenericViewFactory* factory) { Factory() = factory; }
GenericViewFactory* GetViewFactory() { return Factory(); }

}  // namespace mvc
