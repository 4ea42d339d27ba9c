/*
 * Draws icons and their decorations in software into bitmaps supplied by the caller. Each composed
 * drawing opens a TCanvas over the bitmap, composites icons through RenderIcon, which asks the
 * scene manager for the image, and writes text with the engine's font renderer after FitText or
 * FitLabel has settled size or length. The canvas must be closed before a 16-bit bitmap shows the
 * result, which its destructor ensures on every return path. Icon lookups go through the icon
 * database, cached between ResolveIconService and ForgetIconService; the drawing methods look it
 * up afresh when nothing is cached. Decorated icons pack a base id and a sign kind into one id,
 * and GetIcon takes the two apart again.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiIcons.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Utils/BitmapDepth.h"
#include "Icon/IconService.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/FontRenderer.h"

namespace tq7CommonUi {

namespace {

// Only logs and lets execution continue, so code after a failed check must still cope with the
// null pointer or unexpected value itself.
void Assert(bool condition, const char* what) {
  if (!condition) TQ7_LOG(TQ7_LOG_ERROR, "Assertion failed: %s", what);
}

// Every pixel of a 32-bit bitmap becomes (0xFF, 0xFF, 0xFF, 0x00).
void ClearToTransparentWhite(tq7Api::IBitmap& bitmap) {
  // Bitmaps of another format, or without pixels, are left untouched, so callers can pass any
  // bitmap without checking its depth first.
  if (bitmap.GetFormat() != 2 || !bitmap.GetBits()) return;
  const int32 w = bitmap.GetWidth(), h = bitmap.GetHeight(), row = bitmap.GetRowLength();
  // Rows may be longer than w * 4 bytes because of padding. A shorter or negative row length is
  // refused, since the loop below would otherwise write outside the row.
  if (w <= 0 || h <= 0 || row < w * 4) return;
  uint8* bits = static_cast<uint8*>(bitmap.GetBits());
  static const uint8 kPixel[4] = {0xFF, 0xFF, 0xFF, 0x00};
  for (int32 y = 0; y < h; ++y) {
    uint8* p = bits + size_t(y) * size_t(row);
    for (int32 x = 0; x < w; ++x) memcpy(p + 4 * x, kPixel, 4);
  }
}

tq7Api::Icon::Service* IconDatabase() { return tq7Api::Icon::InstalledService(); }

// Null until the static data exists. GetIcon uses this as its sign that the engine is up before it
// caches the icon database.
CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

IEngineRenderer* Renderer() { return CStaticData::Exists() ? CStaticData::GetRenderer() : nullptr; }

std::u16string Text(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength() > 0 ? s.GetLength() : 0)) : std::u16string();
}

// The format must consume exactly one int. The widest 32-bit value, with sign and a percent
// character, needs 13 bytes including the terminator, so the buffer is large enough. The digits
// are plain ASCII, which lets them widen unit by unit to UTF-16.
std::u16string Printed(const char* format, int32 value) {
  char digits[32];
  snprintf(digits, sizeof digits, format, int(value));
  return std::u16string(digits, digits + strlen(digits));
}

}  // namespace

// The bitmap as the drawing operations see it: a software draw context of
// the bitmap's depth over its pixels, and the font renderer.
struct CTQ7CommonUiIcons::TCanvas {
  tq7PSoftDrawContext* context = nullptr;
  tq7PFontRenderer* fonts = nullptr;
  int32 x = 0, y = 0, w = 0, h = 0;
  TOffscreenInfo info;
  // A 16-bit bitmap is drawn through a 32-bit copy of its pixels and
  // written back at the end (5-6-5, red in the top bits, as the icon
  // database draws them).
  tq7Api::IBitmap* narrow = nullptr;
  // While a 16-bit bitmap is open the draw context points into this buffer, so it must not be
  // resized before Close has detached the context.
  std::vector<uint8> wide;

  // Returns false when the bitmap has no usable depth or pixels, or when the context cannot be set
  // up. Missing fonts do not fail it: a caller that draws text has to test fonts itself, while
  // DrawCenteredIcon only blits and needs none.
  bool Open(tq7Api::IBitmap& bitmap) {
    CSceneMgr* scene = Scene();
    Assert(scene != nullptr, "pSceneMgr");
    IEngineRenderer* renderer = Renderer();
    Assert(renderer != nullptr, "renderer");
    fonts = renderer ? renderer->GetTextFontRenderer() : nullptr;
    Assert(fonts != nullptr, "pFontRenderer");
    const int32 bits = GetBitmapBitsPerPixel(bitmap);
    if (bits == 0 || !bitmap.GetBits()) return false;
    w = bitmap.GetWidth();
    h = bitmap.GetHeight();
    if (!DescribeClientPixels(info, w, h, bits, bitmap.GetRowLength())) return false;
    void* pixels = bitmap.GetBits();
    if (bits == 16) {
      narrow = &bitmap;
      wide.resize(size_t(w) * size_t(h) * 4);
      const uint8* from = static_cast<const uint8*>(pixels);
      for (int32 j = 0; j < h; ++j)
        for (int32 i = 0; i < w; ++i) {
          const uint8* p = from + size_t(j) * size_t(bitmap.GetRowLength()) + size_t(i) * 2;
          const uint32 v = uint32(p[0]) | uint32(p[1]) << 8;
          uint8* q = &wide[(size_t(j) * size_t(w) + size_t(i)) * 4];
          // Scales 5 and 6 bits to the full 0 to 255 range, so 31 becomes 255 and 16 becomes 131.
          // Close shifts the low bits away again (131 >> 3 is 16), and because this holds for
          // every 5- and 6-bit value, pixels that nothing was drawn on come back unchanged.
          q[0] = uint8(((v >> 11) & 0x1F) * 255 / 31);
          q[1] = uint8(((v >> 5) & 0x3F) * 255 / 63);
          q[2] = uint8((v & 0x1F) * 255 / 31);
          q[3] = 0xFF;
        }
      if (!DescribeClientPixels(info, w, h, 32, w * 4)) return false;
      pixels = wide.data();
    }
    // Colours are given as 0xAARRGGBB; the host's pixels hold red first.
    info.nData = uint32(tq7POffscreen::clrTypeBGR) << 16 | (info.nData & 0xFFFF);
    // A 16-bit bitmap also takes the 32-bit context, because its pixels were widened above and
    // info now describes the copy.
    if (bits == 24)
      context = new tq7PSoftDrawContext24();
    else
      context = new tq7PSoftDrawContext32();
    if (!context) return false;
    context->Attach(pixels, info);
    if (!context->ResetSurface()) {
      Close();
      return false;
    }
    context->Lock();
    context->SetPen(0, 1, 0xFF000000u);
    context->SetBrush(0, 0xFFFFFFFFu);
    return true;
  }
  void Close() {
    // Makes a second call harmless: after a failed ResetSurface, Open has already closed the
    // canvas when the destructor runs.
    if (!context) return;
    if (context->IsLocked()) context->Unlock();
    // The context is detached from the pixels before it is deleted, and the widened copy is read
    // only after that, when no more drawing can reach it.
    context->Attach(nullptr, info);
    delete context;
    context = nullptr;
    if (!narrow) return;
    uint8* to = static_cast<uint8*>(narrow->GetBits());
    for (int32 j = 0; j < h; ++j)
      for (int32 i = 0; i < w; ++i) {
        const uint8* q = &wide[(size_t(j) * size_t(w) + size_t(i)) * 4];
        const uint32 v = uint32(q[0] >> 3) << 11 | uint32(q[1] >> 2) << 5 | uint32(q[2] >> 3);
        // Uses the host's own row length, while the copy is packed at w pixels a row. Only the w *
        // 2 pixel bytes of each row are written, so any padding keeps its content.
        uint8* p = to + size_t(j) * size_t(narrow->GetRowLength()) + size_t(i) * 2;
        p[0] = uint8(v);
        p[1] = uint8(v >> 8);
      }
    narrow = nullptr;
  }
  ~TCanvas() { Close(); }
};

// ---------------------------------------------------------------------------
// The decorated icon.

CDecoratedIcon::CDecoratedIcon(const tq7Api::IIcon* base, int32 kind) : m_kind(kind) {
  // Works on a clone, so the caller keeps ownership of the icon passed in and may release it
  // straight away, as GetIcon does.
  if (base) m_baseIcon = base->Clone();
  const uint32 baseId = m_baseIcon ? m_baseIcon->GetId() : 0xFFFFFFFFu;
  // The id 0xFFFFFFFF stands for "no id" and is passed on whole; masking it would produce
  // something that looks like a real decorated id. Otherwise the kind replaces the top four bits:
  // base 0x1388 with kind 2 gives 0x20001388.
  m_id = baseId == 0xFFFFFFFFu ? 0xFFFFFFFFu : (baseId & 0x0FFFFFFFu) | uint32(kind) << 28;
}

CDecoratedIcon::~CDecoratedIcon() {
  if (m_baseIcon) m_baseIcon->Release();
}

void CDecoratedIcon::CopyFrom(const tq7Api::IIcon& other) {
  if (!m_baseIcon) m_baseIcon = new tq7Api::IconImpl();
  if (!m_baseIcon) return;
  // (A decorated source gives its base: the copy has no decoration bits.)
  const CDecoratedIcon* decorated = dynamic_cast<const CDecoratedIcon*>(&other);
  if (decorated && decorated->m_baseIcon)
    m_baseIcon->CopyFrom(*decorated->m_baseIcon);
  else
    m_baseIcon->CopyFrom(other);
  m_id = m_baseIcon->GetId();
}

int32 CDecoratedIcon::Render(tq7Api::IBitmap& bitmap, bool) {
  Assert(m_baseIcon != nullptr, "m_baseIcon");
  // Happens before the database is looked up, so a 32-bit bitmap has already been cleared when -7
  // is returned.
  ClearToTransparentWhite(bitmap);
  tq7Api::Icon::Service* db = IconDatabase();
  if (!db) return -7;
  tq7Api::IIcon* sign = nullptr;
  const uint32 signId = SignIconOf(m_kind);
  // A kind without a sign gives id 0 and skips the lookup. A missing sign is logged but the base
  // icon is still drawn and the result is still 0.
  if (signId == 0 || db->GetIcon(sign, signId) != 0) sign = nullptr;
  Assert(sign != nullptr, "signIcon");
  if (m_baseIcon) m_baseIcon->Render(bitmap, false);
  if (sign) {
    // Drawn after the base icon and with blending on, so that the base stays visible around the
    // sign. The reverse order would let the base cover it.
    sign->Render(bitmap, true);
    sign->Release();
  }
  return 0;
}

tq7Api::TSize CDecoratedIcon::GetSize() const {
  return m_baseIcon ? m_baseIcon->GetSize() : tq7Api::IconImpl::GetSize();
}

tq7Api::IIcon* CDecoratedIcon::Clone() const {
  if (!m_baseIcon) return nullptr;
  // The constructor clones the base once more, so the two decorated icons share nothing and can be
  // released in either order.
  return new CDecoratedIcon(m_baseIcon, m_kind);
}

// ---------------------------------------------------------------------------
// Icons.

bool CTQ7CommonUiIcons::IsDecoratedId(uint32 id) {
  // In other application variants the top four bits are simply part of the id, so GetIcon passes
  // such an id to the database whole.
  return (id & 0xF0000000u) != 0 && (tq7Platform::GetAppVariant() & 0xFFFF) == 16;
}

float CTQ7CommonUiIcons::TextScale() { return 1.0f; }

void CTQ7CommonUiIcons::ResolveIconService() {
  m_iconService = IconDatabase();
  // Set even when no database was found. GetIcon then does not look again and keeps returning null
  // until ForgetIconService resets the flag or ResolveIconService is called again.
  m_iconServiceResolved = true;
  Assert(m_iconService != nullptr, "iconService_");
}

void CTQ7CommonUiIcons::ForgetIconService() {
  m_iconService = nullptr;
  m_iconServiceResolved = false;
}

tq7Api::IIcon* CTQ7CommonUiIcons::GetIcon(uint32 iconId) {
  if (!m_iconServiceResolved && Scene()) ResolveIconService();
  tq7Api::Icon::Service* db = m_iconService;
  if (!db) return nullptr;
  tq7Api::IIcon* icon = nullptr;
  if (IsDecoratedId(iconId)) {
    tq7Api::IIcon* base = nullptr;
    if (db->GetIcon(base, iconId & 0x0FFFFFFFu) != 0 || !base) return nullptr;
    // A base that reports no id gets no decoration, and the method returns null. The decorated
    // icon holds its own clone, so the looked-up base is released in both cases.
    if (base->GetId() != 0xFFFFFFFFu) icon = new CDecoratedIcon(base, int32(iconId >> 28));
    base->Release();
    return icon;
  }
  if (db->GetIcon(icon, iconId) != 0) return nullptr;
  return icon;
}

std::u16string CTQ7CommonUiIcons::FitLabel(tq7PFontRenderer& fonts, const std::u16string& label, int32 size,
                                          int32 maxWidth) {
  tq7PFontRenderer::PFontStateSaver keep(fonts);
  tq7PFontRenderer::TFontMetrics* metrics = nullptr;
  fonts.SelectFont(metrics, uint32(size), tq7PFontRenderer::fsRegular);
  int32 fit = 0;
  fonts.GetTextWidth(label.c_str(), int32(label.size()), false, maxWidth, &fit, nullptr);
  // When everything fits the label is returned as it is. Otherwise one fitting character is given
  // up towards the dots: with 9 of 12 characters fitting, 8 are kept and "..." follows. With one
  // or none fitting, only the dots remain.
  if (fit >= int32(label.size())) return label;
  return label.substr(0, size_t(fit > 1 ? fit - 1 : 0)) + u"...";
}

bool CTQ7CommonUiIcons::RenderIcon(uint32 iconId, int32 x, int32 y, int32 w, int32 h, tq7POffscreen& destination) {
  CSceneMgr* scene = Scene();
  bool ok = false;
  if (scene && w > 0 && h > 0) {
    tq7POffscreen image;
    // The scene manager supplies the image at the requested size, so nothing is scaled here. It is
    // converted into a separate 32-bit surface first, because Blit32 is given 32-bit source pixels
    // whatever depth the image came in.
    if (scene->GetIconImage(iconId, w, h, image)) {
      tq7POffscreen copy;
      ok = copy.Create(w, h, 32, image.GetColorType(), image.GetAlignment()) && copy.CopyBits(image) &&
           destination.Blit32(x, y, w, h, copy, 0, 0, 1.0f);
    }
  }
  if (!ok) TQ7_LOG(TQ7_LOG_ERROR, "CommonUiRenderIcon FAILED!");
  return ok;
}

int32 CTQ7CommonUiIcons::FitText(tq7PFontRenderer& fonts, const char16_t* text, int32 firstStep, int32 widthLimit,
                                 int32 heightLimit, int32& width, int32& ascent, int32& descent) {
  const float scale = TextScale();
  // A step is not yet a pixel size: at scale 1 step 20 selects a 22-pixel font.
  const auto pixels = [scale](int32 step) { return int32(float(step) * scale) + 2; };
  const auto measure = [&](int32 step) {
    tq7PFontRenderer::TFontMetrics* metrics = nullptr;
    fonts.SelectFont(metrics, uint32(pixels(step)), tq7PFontRenderer::fsRegular);
    ascent = metrics ? metrics->ascent : 0;
    descent = metrics ? metrics->descent : 0;
    return fonts.GetTextWidth(text, -1, false, std::numeric_limits<int32>::max(), nullptr, nullptr);
  };
  // The width is brought below its limit first, measuring at each step, then the pixel size below
  // the height limit, which needs no measuring. With a height limit of 20 and a text narrow
  // enough, step 20 (22 pixels) goes down to step 17 (19 pixels). Both loops stop at step 4, so a
  // very long text may still exceed the limits.
  int32 step = firstStep;
  width = measure(step);
  while (width >= widthLimit && step > 4) width = measure(--step);
  while (pixels(step) >= heightLimit && step > 4) --step;
  // Needed after the height loop, which lowers the step without selecting a font. It refreshes
  // width, ascent and descent and leaves the chosen font selected for the DrawWhiteText that
  // follows.
  width = measure(step);
  m_work[0] = step;
  m_work[1] = pixels(step);
  m_work[2] = width;
  return step;
}

void CTQ7CommonUiIcons::DrawWhiteText(TCanvas& c, const char16_t* text, int32 x, int32 y) {
  const recti clip(0, 0, c.w, c.h);
  c.fonts->DrawText(text, false, x, y, 1.0f, 0.0f, *c.context, 0xFFFFFFFFu, 0, 0, clip, false);
}

bool CTQ7CommonUiIcons::DrawDecorations(tq7Api::IBitmap& bitmap, int32 statusKind, int32 badgeKind, int32 statusValue,
                                        int32 badgeNumber) {
  // Must come before the canvas is opened, as it wipes whatever a 32-bit bitmap held.
  ClearToTransparentWhite(bitmap);
  TCanvas c;
  if (!c.Open(bitmap)) return false;
  if (!c.fonts) return false;
  // Restores the font state on every return below. Being declared after the canvas, it is
  // destroyed before the canvas closes.
  tq7PFontRenderer::PFontStateSaver keep(*c.fonts);
  bool status = true;
  switch (statusKind) {
    case 0: break;
    case 1: status = DrawDownloading(c, statusValue, true); break;
    case 2: status = DrawDownloadPause(c); break;
    // An unknown status is logged and otherwise treated as none, whereas an unknown badge kind
    // makes the whole call return false.
    default: Assert(false, "false"); break;
  }
  // The badge is drawn even if the status failed, and after it, so it lies on top where the two
  // overlap.
  bool badge;
  switch (badgeKind) {
    case 0: badge = true; break;
    case 1: badge = DrawExclamationBadge(c); break;
    case 2: badge = DrawBadgeNumber(c, badgeNumber); break;
    case 3: badge = DrawBadgeUsingIcon(c, kBadgeIcon); break;
    default: badge = false; break;
  }
  return status && badge;
}

bool CTQ7CommonUiIcons::DrawDownloading(TCanvas& c, int32 percent, bool withText) {
  // (A value outside 0..100 would draw the bar outside its box.)
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const int32 x = c.x, y = c.y, w = c.w, h = c.h;
  if (!RenderIcon(kDownloadBackground, x, y, w, h, *c.context)) return false;
  // The bar's box is 15% in from each side and starts 65% down. On a 100 x 100 canvas it spans 15
  // to 85 across and 65 to 80 down, and 50 percent fills it from 15 to 50.
  const int32 m = w * 15 / 100, top = y + h * 65 / 100, bottom = top + h * 15 / 100;
  c.context->SetBrush(1, kGreyBar);
  c.context->FillRect(x + m, top, x + w - m, bottom);
  c.context->SetBrush(1, kProgressBar);
  c.context->FillRect(x + m, top, x + m + percent * (w - 2 * m) / 100, bottom);
  c.context->SetBrush(0, 0xFFFFFFFFu);
  if (!withText) return true;
  int32 width = 0, ascent = 0, descent = 0;
  // The font is fitted to the widest text, so its size stays the same while the percentage grows.
  // The text really shown is measured again afterwards, because the centring needs its own width.
  const std::u16string widest = Printed("%d%%", 100);
  FitText(*c.fonts, widest.c_str(), 20, w - w * 30 / 100, h - h / 2, width, ascent, descent);
  const std::u16string shown = Printed("%d%%", percent);
  width = c.fonts->GetTextWidth(shown.c_str(), -1, false, std::numeric_limits<int32>::max(), nullptr, nullptr);
  const int32 tx = x + w / 2 - width / 2;
  const int32 ty = descent + (y + h - h / 2) - (h / 2 - ascent) / 2;
  DrawWhiteText(c, shown.c_str(), tx, ty);
  return true;
}

bool CTQ7CommonUiIcons::DrawDownloadPause(TCanvas& c) {
  return RenderIcon(kDownloadPaused, c.x, c.y, c.w, c.h, *c.context);
}

bool CTQ7CommonUiIcons::DrawBadgeUsingIcon(TCanvas& c, uint32 iconId) {
  tq7Api::IIcon* icon = nullptr;
  tq7Api::Icon::Service* db = m_iconService ? m_iconService : IconDatabase();
  if (!db || db->GetIcon(icon, iconId) != 0) icon = nullptr;
  Assert(icon != nullptr, "pIcon");
  // The lookup only serves the logged check; the drawing goes by id through RenderIcon.
  if (icon) icon->Release();
  // Fills the upper right quarter. The width is c.w - c.w / 2 so that an odd width leaves no gap
  // at the right edge: 41 pixels give an offset of 20 and a width of 21.
  return RenderIcon(iconId, c.x + c.w / 2, c.y, c.w - c.w / 2, c.h / 2, *c.context);
}

bool CTQ7CommonUiIcons::DrawExclamationBadge(TCanvas& c) {
  // The result is not used: the mark is drawn even when its background is missing.
  DrawBadgeUsingIcon(c, kBadgeBackground);
  const int32 x = c.x, y = c.y, w = c.w, h = c.h;
  int32 width = 0, ascent = 0, descent = 0;
  FitText(*c.fonts, u"!", 24, (w - w / 2) - 2, (h / 2) * 75 / 100, width, ascent, descent);
  const int32 tx = (x + w / 2) + (w - w / 2) / 2 - width / 2;
  // The y passed to the text drawing is the baseline. In a badge 40 pixels high with an ascent of
  // 20 it lies at 30, which leaves 10 pixels free above and below the mark.
  const int32 ty = ascent + y + (h / 2 - ascent) / 2;
  DrawWhiteText(c, u"!", tx, ty);
  return true;
}

bool CTQ7CommonUiIcons::DrawBadgeNumber(TCanvas& c, int32 number) {
  tq7Api::IIcon* icon = nullptr;
  tq7Api::Icon::Service* db = m_iconService ? m_iconService : IconDatabase();
  if (!Scene() || !db || db->GetIcon(icon, kBadgeBackground) != 0 || !icon) return false;
  icon->Release();
  const int32 x = c.x, y = c.y, w = c.w, h = c.h;
  // Unlike the other badges this one covers the whole canvas, so it also hides a status drawn
  // before it, wherever the background is opaque.
  if (!RenderIcon(kBadgeBackground, x, y, w, h, *c.context)) return false;
  const std::u16string text = Printed("%d", number);
  int32 width = 0, ascent = 0, descent = 0;
  FitText(*c.fonts, text.c_str(), 24, w * 70 / 100, h * 75 / 100, width, ascent, descent);
  const int32 tx = x + w / 2 - width / 2;
  const int32 ty = ascent + y + (h - ascent) / 2;
  DrawWhiteText(c, text.c_str(), tx, ty);
  return true;
}

bool CTQ7CommonUiIcons::DrawVoiceItemIcon(tq7Api::IBitmap& bitmap, CContentStoreItem* item, bool showLabel,
                                          int32 labelColour) {
  if (!item) return false;
  // Index into kGenderIcons. It stays 2, the unknown voice, when the parameter is missing, is no
  // string or holds any other word.
  int32 gender = 2;
  tq7ApiImpl::TStringImpl genderKey("gender"), languageKey("native_language"), value, nativeLanguage;
  const tq7Api::IParameters::IValue* v = item->GetParameters().GetValue(&genderKey);
  if (v && v->GetType() == tq7Api::IParameters::IValue::eString && v->GetString(&value) == 0) {
    if (value.CompareNoCase(tq7ApiImpl::TStringImpl("male")) == 0)
      gender = 0;
    else if (value.CompareNoCase(tq7ApiImpl::TStringImpl("female")) == 0)
      gender = 1;
  }
  static const int32 kGenderIcons[3] = {kVoiceMale, kVoiceFemale, kVoiceUnknown};
  const std::vector<std::string> countries = item->GetCountries();
  tq7ApiImpl::TStringImpl country;
  // Only the first country counts; without one the code stays empty.
  if (!countries.empty()) country.AssignUtf8(countries.front().c_str(), int(countries.front().size()));
  const tq7Api::IParameters::IValue* language = item->GetParameters().GetValue(&languageKey);
  if (language) language->GetString(&nativeLanguage);
  return DrawVoiceIcon(bitmap, nativeLanguage, country, kGenderIcons[gender], showLabel, labelColour);
}

bool CTQ7CommonUiIcons::DrawVoiceIcon(tq7Api::IBitmap& bitmap, const tq7Api::IString& nativeLanguage,
                                      const tq7Api::IString& countryText, int32 genderIconId, bool showLabel,
                                      int32 labelColour) {
  TCanvas c;
  if (!c.Open(bitmap)) return false;
  if (!c.fonts) return false;
  tq7PFontRenderer::PFontStateSaver keep(*c.fonts);
  Assert(CStaticData::Exists() && CStaticData::GetServicesManager() != nullptr, "servicesManager_");
  const int32 x = c.x, y = c.y, w = c.w, h = c.h;
  // At most three characters are used as the country code for both the flag and the name.
  const std::u16string country = Text(countryText).substr(0, 3);
  const tq7ApiImpl::TStringImpl code(country);
  tq7ApiImpl::CMapDetails details;
  tq7Api::IconImpl flag;
  if (details.GetCountryFlag(flag, code) != 0) flag.Clear();
  int32 iconSize = h - 1;
  if (showLabel) {
    tq7ApiImpl::TStringImpl countryName;
    std::u16string label = Text(nativeLanguage) + u" (";
    if (details.GetCountryName(countryName, code) == 0) label += Text(countryName);
    label += u")";
    const int32 fontSize = int32(8 * TextScale()) + 2;
    // Two pixels less than the canvas, because the text starts one pixel in from the left and
    // should end one before the right edge.
    label = FitLabel(*c.fonts, label, fontSize, w - 2);
    tq7PFontRenderer::TFontMetrics* metrics = nullptr;
    c.fonts->SelectFont(metrics, uint32(fontSize), tq7PFontRenderer::fsRegular);
    const int32 descent = metrics ? metrics->descent : 0;
    const recti clip(0, 0, w, h);
    // The alpha bits are forced on, so a colour given as plain 0xRRGGBB is drawn opaque.
    c.fonts->DrawText(label.c_str(), false, x + 1, y + h - 1 - descent, 1.0f, 0.0f, *c.context,
                      uint32(labelColour) | 0xFF000000u, 0, 0, clip, false);
    m_work[3] = fontSize;
    // The label takes its height from the icons: at h = 40 and font size 10 they are 28 pixels
    // high, against 39 without a label.
    iconSize = h - fontSize - 2;
  }
  const uint32 flagId = flag.GetId() == 0xFFFFFFFFu ? uint32(kNoFlag) : flag.GetId();
  // Centres the flag in the left 65% of the canvas; the gender sign gets the rest. At w = 200 the
  // flag's centre is at 130 / 2 = 65 and the sign starts at 130.
  bool ok = RenderIcon(flagId, x + w * 65 / 200 - iconSize / 2, y, iconSize, iconSize, *c.context);
  tq7Api::IIcon* gender = nullptr;
  tq7Api::Icon::Service* db = m_iconService ? m_iconService : IconDatabase();
  if (!db || db->GetIcon(gender, uint32(genderIconId)) != 0) gender = nullptr;
  Assert(gender != nullptr, "genderIcon");
  if (gender) gender->Release();
  // RenderIcon stands before "&& ok" so that the gender sign is drawn even when the flag failed.
  ok = RenderIcon(uint32(genderIconId), x + w * 65 / 100, y, w - w * 65 / 100, iconSize, *c.context) && ok;
  return ok;
}

bool CTQ7CommonUiIcons::DrawCenteredIcon(tq7Api::IBitmap& bitmap, uint32 iconId) {
  const int32 W = bitmap.GetWidth(), H = bitmap.GetHeight(), row = bitmap.GetRowLength();
  const int32 bits = GetBitmapBitsPerPixel(bitmap);
  TOffscreenInfo info;
  if (bits == 0 || !bitmap.GetBits() || !DescribeClientPixels(info, W, H, bits, row)) return false;
  tq7Api::Icon::Service* db = m_iconService ? m_iconService : IconDatabase();
  if (!db) return false;
  // The bitmap's own bytes: its rows at its own depth, nothing beyond.
  memset(bitmap.GetBits(), 0, size_t(row) * size_t(H));
  // These ids are drawn over the full bitmap, without background or centring.
  if (iconId >= 6034 && iconId <= 6036) return db->DrawIcon(iconId, bitmap.GetBits(), W, H, bits, row) == 0;
  bool ok = db->DrawIcon(kCentredBackground, bitmap.GetBits(), W, H, bits, row) == 0;
  const tq7Api::IconImpl icon(iconId);
  // (The icon's natural size; 50 x 50 when the database cannot tell. An
  // icon without height gets the background only.)
  const tq7Api::TSize natural = icon.GetSize();
  if (natural.height <= 0 || natural.width <= 0) return ok;
  const int32 h2 = int32(H * 0.66);
  // The height is fixed at 66% of the bitmap and the width follows the natural proportions: H =
  // 100 and a natural 60 x 30 give 132 x 66. The 64-bit product avoids an overflow before the
  // division.
  const int32 w2 = int32(int64(h2) * natural.width / natural.height);
  if (h2 <= 0 || w2 <= 0) return ok;
  tq7POffscreen* image = db->GetIconImage(icon, w2, h2, 32);
  if (!image) return false;
  tq7POffscreen copy;
  if (!copy.Create(w2, h2, 32, image->GetColorType(), image->GetAlignment()) || !copy.CopyBits(*image)) return false;
  // The canvas takes the background drawn so far.
  TCanvas c;
  // Opening the canvas before the background was drawn would lose it on a 16-bit bitmap: the
  // canvas copies the pixels on opening and writes that copy back over them on closing.
  if (!c.Open(bitmap)) return false;
  return c.context->Blit32((W - w2) / 2, (H - h2) / 2, w2, h2, copy, 0, 0, 1.0f);
}

}  // namespace tq7CommonUi
