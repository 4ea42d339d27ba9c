// The icon service: the one place where icons become pixels. It owns the
// icon-database loader and the file-icon loader, picks the loader from an
// icon's packed id (loader type = id >> 30: 0 database, 2 file) and keeps
// the images it has produced in a 32-slot cache recycled in least recently
// used order, keyed by icon id, width, height and bits per pixel.
#pragma once
#include <map>

#include "Platform/Periphery/ApiString.h"
#include "Icon/IconDatabase.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/stl/data_cache.h"

namespace tq7Api {
namespace Icon {

// The engine's icon database: the services manager installs it as the
// engine services' icon database, where the icon handles find it, and as
// the sign frames' template icons.
class Service : public IIconDatabase, public ISignTemplateIcons, public tq7Alloc {
 public:
  enum : uint32 { kCacheSlots = 32, kLoaderSlots = 3, kLargeImagePixels = 16385 };
  Service();
  ~Service() override;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Public icon database operations.
  virtual int32 GetIcon(IIcon*& icon, uint32 id);
  virtual int32 GetIconAt(IIcon*& icon, int32 position);
  virtual int32 GetIconCount();
  virtual int32 AddIcon(const IString& path);
  virtual int32 RemoveIcon(const IIcon& icon);
  virtual int32 RemoveIcon(uint32 id);

  // Draws icon id into caller memory of width x height pixels at depth bits
  // per pixel, rows of rowLength bytes (colour bytes R, G, B[, A]). 0, or a
  // negative code.
  virtual int32 DrawIcon(uint32 id, void* bits, int32 width, int32 height, int32 depth, int32 rowLength);

  bool RegisterRWResource(const tq7PWString& path);
  // Fills image with the icon at the image's width, height and depth.
  int32 DrawIcon(tq7POffscreen& image, const IIcon& icon);
  // The cached image of the icon in that form, or null. Valid until its slot
  // is reused.
  tq7POffscreen* GetIconImage(const IIcon& icon, int32 width, int32 height, int32 bits);
  // The same image under the name the scene's icon fetch uses: bits 24 and
  // 32 as they are, anything else 16.
  tq7POffscreen* GetIcon(const IIcon& icon, int32 width, int32 height, int32 bits) override {
    return GetIconImage(icon, width, height, bits == 24 || bits == 32 ? bits : 16);
  }
  // The sign frames' template drawing: database icon iconId at the image's
  // size and depth; the cache bypass is the reload flag.
  int32 DrawIcon(tq7POffscreen& image, int32 iconId) override { return DrawIcon(image, IconImpl(uint32(iconId))); }
  void SetCacheBypass(int32 bypass) override { reload = bypass != 0 ? 1 : 0; }
  // Writes source (the bitmap's width and height) into the bitmap's memory
  // at the bitmap's own depth; false when the bitmap cannot take it.
  static bool CopyIntoBitmap(IBitmap& bitmap, const tq7POffscreen& source);
  int32 RenderIcon(IBitmap& bitmap, const IIcon& icon, bool blend);
  int32 RenderIconWithMask(IBitmap& colour, IBitmap& mask, const IIcon& icon, int32 unused);
  int32 GetNaturalSize(TSize& size, const IIcon& icon);
  int32 PrepareReadImage(tq7POffscreen& image, int32 width, int32 height, tq7POffscreen::PColorDepth depth,
                         const BaseIconImpl& icon);

  DB::Service& GetDbLoader() { return dbLoader; }
  uint32 GetRWResId() const { return rwResId; }

  // Packs id, width, height and bits per pixel (8, 16, 24 or 32) into one
  // cache key; kNoKey for a form that has none (it cannot be drawn).
  static constexpr uint64 kNoKey = ~uint64(0);
  static uint64 CacheKey(uint32 id, int32 width, int32 height, int32 bits);

  uint8 reload = 0;

 private:
  ILoader* LoaderOf(uint32 id) const;
  // The cached image of the icon in that form, decoded when missing or when
  // reload is set; null with result set on failure (the key is dropped).
  tq7POffscreen* Lookup(const BaseIconImpl& icon, int32 width, int32 height, int32 bits, int32& result);
  int32 NewIcon(IIcon*& icon, uint32 id);

  ILoader* loaders[kLoaderSlots];
  tq7std::data_cache<tq7POffscreen> cache;
  std::map<int32, TSize> sizes;
  DB::Service dbLoader;
  tq7POffscreen work;
  CommonIconLoader fileLoader;
  uint32 rwResId = 0xFFFFFFFFu;
};

}  // namespace Icon
}  // namespace tq7Api
