#include "Engine/TQ7CommonUi/mvc/IconPixels.h"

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

void ReleaseIconPixels() {
  delete IconBitmap();
  IconBitmap() = nullptr;
}

namespace mvc {

void SetViewFactory(GenericViewFactory* factory) { Factory() = factory; }
GenericViewFactory* GetViewFactory() { return Factory(); }

}  // namespace mvc
