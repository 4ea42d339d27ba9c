/*
 * Draws marker icons into a caller's bitmap and converts server values of a marker into the public
 * ones. Drawing asks the provider for the icon data by id on each call, renders it into a 32-bit
 * working image of the target's size and copies that image over, also after a failed rendering. A
 * preview URL is the stored text or, once a template is set, is built anew into the same field on
 * each request.
 */
#include "Engine/MapOverlay/Markers/OnlineMarker.h"

#include <cstring>

#include "Icon/IconHandles.h"
#include "Icon/IconService.h"
#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {

constexpr int32 kStretchQuality = 2;


// The drawn image of icon data of the bitmap's size; the result code.
int32 DrawInto(tq7POffscreen& image, const IconRawData& icon) {
  const int32 w = image.GetWidth(), h = image.GetHeight();
  switch (icon.GetType()) {
    case IconRawData::kCvg: {
      tq7PBinMem data(const_cast<uint8*>(icon.GetData()), icon.GetSize());
      const float size[2] = {float(w), float(h)};
      CCVGMgr cvg;
      return cvg.RenderCVG(image, data, size) ? 0 : -21;
    }
    case IconRawData::kPng:
    case IconRawData::kJpeg: {
      tq7POffscreen decoded;
      const bool loaded =
          icon.GetType() == IconRawData::kPng
              ? decoded.LoadPNGFromMemory(icon.GetData(), icon.GetSize(), 1, 32, tq7POffscreen::clrTypeRGB, 4)
              : decoded.LoadJPGFromMemory(icon.GetData(), icon.GetSize(), 1, 32, tq7POffscreen::clrTypeRGB, 4);
      // A picture without width or height counts as a failed decode, so Stretch is not called with
      // an empty source.
      if (!loaded || decoded.GetWidth() <= 0 || decoded.GetHeight() <= 0) return -21;
      // The whole picture is stretched over the whole target without keeping its proportions: a
      // 20x40 picture in a 40x40 target comes out twice as wide.
      return image.Stretch(0, 0, w, h, decoded, 0, 0, decoded.GetWidth(), decoded.GetHeight(), kStretchQuality) ? 0
                                                                                                              : -21;
    }
    default:
      return -4;
  }
}

}  // namespace

void MarkerIconWrapper::Set(TSharedIconProvider provider, uint16 iconId) {
  // A null provider or the invalid id makes IsValid false, and OnlineMarker::GetIcon then returns
  // null instead of this icon.
  TQ7_ASSERT_TEXT(provider.get() != nullptr && iconId != KInvalidIconId,
                  "iconRawDataProvider.get() != NULL && iconId != MarkerIconWrapper::KInvalidIconId");
  m_provider = std::move(provider);
  m_iconId = iconId;
}

int MarkerIconWrapper::Draw(tq7Api::IBitmap& target) {
  TSharedIcon icon = m_provider ? m_provider->GetIconRawData(m_iconId) : TSharedIcon();
  if (!icon) return -11;
  const int32 w = target.GetWidth(), h = target.GetHeight();
  tq7POffscreen image;
  if (w <= 0 || h <= 0 || !image.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return -14;
  // A clear start: a picture that cannot be drawn leaves a blank target,
  // never the memory the image happened to get.
  std::memset(image.GetBits(), 0, size_t(image.GetLineSize()) * size_t(h));
  int32 result;
  if (icon->GetType() == IconRawData::kPoiCategory) {
    // For this type the pointer value itself is the category code, so it is cast back to a number
    // and must not be read through.
    const int32 resource = CStaticData::GetPoiCategoryResId(uint32(reinterpret_cast<uintptr_t>(icon->GetData())));
    tq7Api::Icon::Service* service = tq7Api::Icon::InstalledService();
    const tq7POffscreen* engineIcon =
        service && resource >= 0 ? service->GetIconImage(tq7Api::IconImpl(uint32(resource)), w, h, 32) : nullptr;
    if (!engineIcon) return -5;
    result = image.Stretch(0, 0, w, h, *engineIcon, 0, 0, engineIcon->GetWidth(), engineIcon->GetHeight(),
                           kStretchQuality)
                 ? 0
                 : -21;
  } else {
    result = DrawInto(image, *icon);
  }
  // The copy also runs after a drawing error, which keeps its own code; a failed copy is reported
  // only when the drawing succeeded.
  if (!tq7Api::Icon::Service::CopyIntoBitmap(target, image) && result == 0) result = -21;
  return result;
}

// ---------------------------------------------------------------------------

void OnlineMarker::SetPosition(int32 latitude, int32 longitude) {
  // For example 5237403 becomes 52.37403 degrees.
  m_coordinates.SetAll(latitude / 100000.0, longitude / 100000.0, 0.0);
}

void OnlineMarker::SetName(const tq7PAString& utf8) {
  m_name.AssignUtf8(utf8.GetString() ? utf8.GetString() : "", int(utf8.GetLength()));
}

void OnlineMarker::SetPreviewUrl(const tq7PAString& utf8) {
  m_previewUrl.AssignUtf8(utf8.GetString() ? utf8.GetString() : "", int(utf8.GetLength()));
}

const tq7Api::IString& OnlineMarker::GetPreviewUrl(int favourite, int64_t lbsCommandsMask, const TWindowSize* window) {
  // Without a template the arguments have no effect. With one, the result replaces m_previewUrl,
  // so the returned reference changes with the next call, and a failed build leaves it empty.
  if (!m_template) return m_previewUrl;
  tq7PWString out;
  const TWindowSize size = window ? *window : TWindowSize{0, 0};
  if (BuildMarkerPreviewUrl(*m_template, out, int64(m_id), m_name.Wide(), lbsCommandsMask, favourite,
                            ::TWindowSize{size.width, size.height}))
    m_previewUrl.Assign(out.GetString() ? out.GetString() : u"", int(out.GetLength()));
  else
    m_previewUrl.Assign(u"", 0);
  return m_previewUrl;
}
