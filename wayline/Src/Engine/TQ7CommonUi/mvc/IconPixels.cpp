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
    delete bitmap;
    bitmap = mvc::OffBitmap::create(width, height);
    if (!bitmap) return nullptr;
  } else {
    mvc::OffBitmap::clearPixels(bitmap);
  }
  return ModelItem::drawIconById(*bitmap, iconId);
}

uint32* GetDatabaseIconPixels(int32 iconId, int32 width, int32 height) {
  if (iconId == -1 || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::IIconDatabase* db = manager ? manager->GetIconDatabase() : nullptr;
  tq7Api::Icon::Service* icons = db ? dynamic_cast<tq7Api::Icon::Service*>(db) : nullptr;
  if (!icons) return GetIconPixels(iconId, width, height);
  tq7Api::IIcon* icon = nullptr;
  if (icons->GetIcon(icon, uint32(iconId)) != 0 || !icon) return nullptr;
  mvc::OffBitmap*& bitmap = IconBitmap();
  if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height) {
    delete bitmap;
    bitmap = mvc::OffBitmap::create(width, height);
  } else {
    mvc::OffBitmap::clearPixels(bitmap);
  }
  const bool drawn = bitmap && icon->GetId() != 0xFFFFFFFFu && icons->RenderIcon(*bitmap, *icon, false) == 0;
  icon->Release();
  return drawn ? bitmap->lock() : nullptr;
}

void ReleaseIconPixels() {
  delete IconBitmap();
  IconBitmap() = nullptr;
}

namespace mvc {

void SetViewFactory(GenericViewFactory* factory) { Factory() = factory; }
GenericViewFactory* GetViewFactory() { return Factory(); }

}  // namespace mvc
