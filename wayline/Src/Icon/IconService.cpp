/*
 * Turns icon ids into pixels through a cache of decoded images. A request is packed into a key of
 * id, width, height and depth; on a miss the loader named by the top two bits of the id decodes
 * into the cache slot, which is unbound again if that fails. The drawing calls then copy or
 * convert the image into the caller's memory, which is wrapped without being owned and detached
 * before they return. Adding, removing and listing icons go to the database loader.
 */
#include "Icon/IconService.h"

#include <cstring>

#include "Platform/Logger.h"

namespace tq7Api {
namespace Icon {

namespace {

// Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, and (20 + 7) / 8 = 3. The 64-bit
// product keeps a wide row from overflowing.
int32 RowBytes(int32 width, int32 bits) { return int32((int64(width) * bits + 7) / 8); }

// Copies the pixel rows of source into image (same width, height, depth).
void CopyRows(tq7POffscreen& image, const tq7POffscreen& source) {
  // Each side advances by its own line size and only pixel bytes are copied, so the images may be
  // padded differently. Sizes and depths are not checked here; the callers see to that.
  const int32 bytes = RowBytes(image.GetWidth(), image.GetColorDepth());
  for (int32 y = 0; y < image.GetHeight(); ++y)
    std::memcpy(image.GetBits() + int64(y) * image.GetLineSize(), source.GetBits() + int64(y) * source.GetLineSize(),
                size_t(bytes));
}

// Converts source into dest of the same width and height at dest's depth.
bool ConvertInto(tq7POffscreen& dest, const tq7POffscreen& source) {
  if (!dest.GetBits() || !source.GetBits()) return false;
  TPixelConversion c;
  c.pSrc = source.GetBits();
  c.srcDepth = source.GetColorDepth();
  c.srcBytesPerPixel = c.srcDepth / 8;
  c.srcRowSkip = source.GetLinePadding();
  c.pSrcColorTable = source.GetColorTable();
  c.pDst = dest.GetBits();
  c.dstDepth = dest.GetColorDepth();
  c.dstBytesPerPixel = c.dstDepth / 8;
  c.dstRowSkip = dest.GetLinePadding();
  c.nRows = dest.GetHeight();
  c.nColumns = dest.GetWidth();
  c.flipStep = 0;
  c.swap = source.GetColorType() != dest.GetColorType();
  return ConvertPixels(c);
}

// Bits per pixel of a bitmap's colour-depth code (0 = 24, 1 = 16, 2 = 32).
int32 BitmapBits(int32 format) { return format == 1 ? 16 : format == 2 ? 32 : 24; }

}  // namespace

Service* InstalledService() {
  IEngineServices* services = TQ7GetEngineServices();
  // The cast gives null when the installed database is of another type.
  return services ? dynamic_cast<Service*>(services->GetIconDatabase()) : nullptr;
}

bool Service::CopyIntoBitmap(IBitmap& bitmap, const tq7POffscreen& source) {
  TOffscreenInfo info;
  const int32 w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (!bitmap.GetBits() || source.GetWidth() != w || source.GetHeight() != h ||
      !DescribeClientPixels(info, w, h, BitmapBits(bitmap.GetFormat()), bitmap.GetRowLength()))
    return false;
  tq7POffscreen target;
  target.Attach(bitmap.GetBits(), info);
  const bool ok = ConvertInto(target, source);
  // target only borrowed the bitmap's memory, so it is detached before it goes out of scope.
  target.Attach(nullptr, info);
  return ok;
}

Service::Service() {
  // The index is the loader type, id >> 30. Type 1 has no loader.
  loaders[0] = &dbLoader;
  loaders[1] = nullptr;
  loaders[2] = &fileLoader;
  cache.Resize(kCacheSlots, 0.8f);
}

Service::~Service() { work.Destroy(); }

uint64 Service::CacheKey(uint32 id, int32 width, int32 height, int32 bits) {
  // Bits 0-15 hold the height (below 16,384) in bits 2-15 and a depth code
  // in bits 0-1, so every drawable combination has its own key.
  uint32 code = 0;
  switch (bits) {
    case 24: code = 0; break;
    case 16: code = 1; break;
    case 32: code = 2; break;
    case 8: code = 3; break;
    default: return kNoKey;
  }
  // The height is shifted left by two and must stay below bit 16, hence its smaller limit. Id 5 at
  // 32 x 32 and 32 bits gives 5 << 32 | 0x200000 | 0x80 | 2 = 0x500200082.
  if (width < 0 || width > 0xFFFF || height < 0 || height >= 0x4000) return kNoKey;
  return uint64(id) << 32 | uint64(width) << 16 | uint64(height) << 2 | code;
}

ILoader* Service::LoaderOf(uint32 id) const {
  const uint32 type = id >> 30;
  // Two bits can also give type 3, which has no slot and must be caught before the array is read.
  return type < kLoaderSlots ? loaders[type] : nullptr;
}

bool Service::RegisterRWResource(const tq7PWString& path) {
  rwResId = dbLoader.RegisterResource(path);
  return rwResId != 0xFFFFFFFFu;
}

int32 Service::PrepareReadImage(tq7POffscreen& image, int32 width, int32 height, tq7POffscreen::PColorDepth depth,
                                const BaseIconImpl& icon) {
  const uint32 type = icon.GetId() >> 30;
  // Checked first because Lookup and RenderIconWithMask call through LoaderOf without a test of
  // their own once this method has answered 0.
  if (!LoaderOf(icon.GetId())) {
    TQ7_LOG(TQ7_LOG_ERROR, "Icon: loader type=%d not supported!", int32(type));
    return -4;
  }
  // An image already in the wanted form keeps its memory, as when reload decodes an icon again
  // into its slot.
  if (image.HasBits() && image.GetWidth() == width && image.GetHeight() == height &&
      image.GetColorDepth() == int32(depth) && image.GetColorType() == tq7POffscreen::clrTypeRGB &&
      image.GetAlignment() == 4) {
    return 0;
  }
  return image.Create(width, height, int32(depth), tq7POffscreen::clrTypeRGB, 4) ? 0 : -14;
}

tq7POffscreen* Service::Lookup(const BaseIconImpl& icon, int32 width, int32 height, int32 bits, int32& result) {
  const uint64 key = CacheKey(icon.GetId(), width, height, bits);
  if (key == kNoKey) {
    result = -4;
    return nullptr;
  }
  bool isNew = false;
  tq7POffscreen* slot = cache.Get(key, isNew);
  if (!slot) {
    result = -14;
    return nullptr;
  }
  if (!isNew && !reload) {
    result = 0;
    return slot;
  }
  result = PrepareReadImage(*slot, width, height, tq7POffscreen::PColorDepth(bits), icon);
  if (result == 0) result = LoaderOf(icon.GetId())->Load(*slot, icon);
  if (result != 0) {
    // cache.Get has already bound the key; left bound, the slot would pass for a hit on the next
    // call although its image was never completed.
    cache.Unbind(slot);
    return nullptr;
  }
  return slot;
}

int32 Service::DrawIcon(tq7POffscreen& image, const IIcon& icon) {
  const BaseIconImpl* base = IIconBase::ToBaseIconImpl(&icon);
  if (!base) return -1;
  int32 result = 0;
  // Asking for the image's own width, height and depth is what lets CopyRows work without a
  // conversion.
  tq7POffscreen* cached = Lookup(*base, image.GetWidth(), image.GetHeight(), image.GetColorDepth(), result);
  if (!cached) return result;
  if (!(!image.IsSysOffscreen() || image.IsLocked()) || !(!cached->IsSysOffscreen() || cached->IsLocked()))
    TQ7_LOG(TQ7_LOG_ERROR, "%s", "!IsSysOffscreen() || IsLocked()");
  if (!image.GetBits()) return -1;
  CopyRows(image, *cached);
  return 0;
}

int32 Service::DrawIcon(uint32 id, void* bits, int32 width, int32 height, int32 depth, int32 rowLength) {
  TOffscreenInfo info;
  if (!bits || !DescribeClientPixels(info, width, height, depth, rowLength)) return -1;
  work.Attach(bits, info);
  const int32 r = DrawIcon(work, IconImpl(id));
  // work is a member that RenderIcon uses too, so it must not go on pointing at caller memory.
  work.Attach(nullptr, info);
  return r;
}

tq7POffscreen* Service::GetIconImage(const IIcon& icon, int32 width, int32 height, int32 bits) {
  const BaseIconImpl* base = IIconBase::ToBaseIconImpl(&icon);
  if (!base) return nullptr;
  int32 result = 0;
  return Lookup(*base, width, height, bits, result);
}

int32 Service::RenderIcon(IBitmap& bitmap, const IIcon& icon, bool blend) {
  const BaseIconImpl* base = IIconBase::ToBaseIconImpl(&icon);
  if (!base) return -1;
  const int32 w = bitmap.GetWidth(), h = bitmap.GetHeight(), bits = BitmapBits(bitmap.GetFormat());
  TOffscreenInfo info;
  if (!bitmap.GetBits() || !DescribeClientPixels(info, w, h, bits, bitmap.GetRowLength())) return -1;
  int32 result = 0;
  // Fetched at 32 bits whatever the bitmap's depth, so that alpha is there for the blend and
  // bitmaps of different depths share one cached image.
  tq7POffscreen* cached = Lookup(*base, w, h, 32, result);
  if (!cached) return result;
  work.Attach(bitmap.GetBits(), info);
  if (blend && cached->GetColorDepth() == 32) {
    // The blend takes the channels in the order they lie: the copy is made
    // in the bitmap's colour order (a 16-bit bitmap's differs from the
    // cache's).
    tq7POffscreen temp;
    if (!temp.Create(w, h, 32, work.GetColorType(), cached->GetAlignment())) {
      result = -14;
    } else if (!ConvertInto(temp, *cached)) {
      result = -1;
    } else {
      result = work.Blit32(0, 0, w, h, temp, 0, 0, 1.0f) ? 0 : -1;
    }
  } else {
    result = ConvertInto(work, *cached) ? 0 : -1;
  }
  work.Attach(nullptr, info);
  // Large images do not stay cached: 128 x 128 = 16,384 pixels is kept, 129 x 128 = 16,512 is not.
  // The slot is given up only here because its pixels were needed until now.
  if (int64(w) * h >= kLargeImagePixels) cache.Unbind(cached);
  return result;
}

int32 Service::RenderIconWithMask(IBitmap& colour, IBitmap& mask, const IIcon& icon, int32) {
  const BaseIconImpl* base = IIconBase::ToBaseIconImpl(&icon);
  if (!base) return -1;
  const int32 w = colour.GetWidth(), h = colour.GetHeight(), bits = BitmapBits(colour.GetFormat());
  TOffscreenInfo colourInfo, maskInfo;
  // The mask is described with the colour bitmap's width and height, so the caller must pass two
  // bitmaps of one size.
  if (!colour.GetBits() || !mask.GetBits() || !DescribeClientPixels(colourInfo, w, h, bits, colour.GetRowLength()) ||
      !DescribeClientPixels(maskInfo, w, h, 8, mask.GetRowLength())) {
    return -1;
  }
  const uint64 key = CacheKey(base->GetId(), w, h, 32);
  if (key == kNoKey) return -4;
  bool isNew = false;
  // The key is the one RenderIcon uses, so both share the slot. Lookup is not called because a
  // miss here is decoded by LoadWithMask, which is given the slot and both split images together.
  tq7POffscreen* slot = cache.Get(key, isNew);
  if (!slot) return -14;
  // The split gives 16-bit colour (blue in the top bits) and 8-bit alpha;
  // both are then written into the caller's bitmaps.
  tq7POffscreen splitColour, splitAlpha;
  if (!splitColour.Create(w, h, 16, tq7POffscreen::clrTypeRGB, 1) ||
      !splitAlpha.Create(w, h, 8, tq7POffscreen::clrTypeBGR, 1)) {
    // The slot may be newly bound and still without its image, so a later call must not find it.
    cache.Unbind(slot);
    return -14;
  }
  int32 result = 0;
  if (!isNew && !reload) {
    result = slot->SplitAlpha(splitColour, splitAlpha, false, false) ? 0 : -1;
  } else {
    result = PrepareReadImage(*slot, w, h, tq7POffscreen::clrDepthRGBA, *base);
    if (result == 0) result = LoaderOf(base->GetId())->LoadWithMask(*slot, splitColour, splitAlpha, *base);
    if (result != 0) cache.Unbind(slot);
  }
  if (result == 0) {
    tq7POffscreen colourImage, maskImage;
    colourImage.Attach(colour.GetBits(), colourInfo);
    maskImage.Attach(mask.GetBits(), maskInfo);
    // The colour is converted to the bitmap's depth; the alpha has 8 bits on both sides and is
    // copied as it is, once its size is known to match.
    if (ConvertInto(colourImage, splitColour) && splitAlpha.GetWidth() == w && splitAlpha.GetHeight() == h)
      CopyRows(maskImage, splitAlpha);
    else
      result = -1;
    colourImage.Attach(nullptr, colourInfo);
    maskImage.Attach(nullptr, maskInfo);
  }
  // A failed load has already unbound the slot, hence the IsBound test.
  if (cache.IsBound(slot) && int64(w) * h >= kLargeImagePixels) cache.Unbind(slot);
  return result;
}

int32 Service::GetNaturalSize(TSize& size, const IIcon& icon) {
  const BaseIconImpl* base = IIconBase::ToBaseIconImpl(&icon);
  if (!base) return -1;
  auto it = sizes.find(int32(base->GetId()));
  if (it != sizes.end()) {
    size = it->second;
    return 0;
  }
  ILoader* loader = LoaderOf(base->GetId());
  if (!loader) return -4;
  const int32 r = loader->GetSize(size, icon);
  // Only a size that was found is remembered; after a failure the next call asks the loader again.
  if (r == 0) sizes[int32(base->GetId())] = size;
  return r;
}

int32 Service::NewIcon(IIcon*& icon, uint32 id) {
  icon = new IconImpl(id);  // the engine allocator answers null when out of memory
  return icon ? 0 : -14;
}

int32 Service::GetIcon(IIcon*& icon, uint32 id) {
  if (id == 0xFFFFFFFFu) return -15;
  const int32 r = dbLoader.VerifyIcon(id);
  if (r != 0) return r;
  return NewIcon(icon, id);
}

int32 Service::GetIconAt(IIcon*& icon, int32 position) {
  if (position < 0 || position >= GetIconCount()) return -12;
  const int32 id = dbLoader.GetIconIdAt(position);
  // The loader's -1 is reported like a position out of range.
  if (id == -1) return -12;
  return NewIcon(icon, uint32(id));
}

int32 Service::GetIconCount() { return dbLoader.GetIconCount(); }

// rwResId is all ones until RegisterRWResource succeeds, so that call has to come first.
int32 Service::AddIcon(const IString& path) { return dbLoader.AddIcon(path, rwResId); }

int32 Service::RemoveIcon(const IIcon& icon) {
  const IconImpl* db = IIconBase::ToIconDbImpl(&icon);
  if (!db || db->GetResource() == 0) return -4;
  return dbLoader.RemoveIcon(db->GetId());
}

int32 Service::RemoveIcon(uint32 id) {
  // Tests the 12 bits below the loader type: id 0x40005 gives 1 and goes on to the loader, id 5
  // gives 0 and is refused.
  if (((id >> 18) & 0xFFFu) == 0) return -4;
  return dbLoader.RemoveIcon(id);
}

}  // namespace Icon
}  // namespace tq7Api
