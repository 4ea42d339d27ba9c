// Preview and details addresses of the online overlays: templates whose
// "%%TQ7_...%%" placeholders are replaced by facts about the engine, the
// device, a marker or a position.
#pragma once
#include <memory>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

// One template text, shared by an overlay's description and its markers.
class PreviewUrlTemplate : public tq7Alloc {
 public:
  bool SetText(const tq7PAString& utf8);
  const tq7PWString& GetText() const { return m_text; }

 private:
  tq7PWString m_text;
};
typedef std::shared_ptr<PreviewUrlTemplate> TSharedPreviewUrlTemplate;

// The engine and device values of one expansion, each computed when first
// asked for ("once") or at every request.
class CPreviewUrlParameters : public tq7Alloc {
 public:
  const wchar* GetAppVariant();
  const wchar* GetLanguageCode();
  const wchar* GetScriptCode();
  const wchar* GetRegionCode();
  const wchar* GetUnitSystem();
  const wchar* GetSdkVersion();
  const wchar* GetDpiX();
  const wchar* GetDpiY();
  const wchar* GetColorScheme();
  const wchar* GetMapLanguage();

 private:
  void LoadLanguage();
  void LoadDpi();
  tq7PWString m_appVariant, m_language, m_script, m_region, m_unitSystem, m_colorScheme, m_sdkVersion, m_mapLanguage,
      m_dpiX, m_dpiY;
};

struct TPlaceholderBinding {
  tq7PWString placeholder;
  tq7std::procedure<const wchar*> value;
};

struct TWindowSize {
  int32 width;
  int32 height;
};

// Percent-encoding of an address value: bytes 33 to 126 other than "%" and
// "+" are copied, every other byte becomes "%XX" (upper-case hex).
bool PreviewUrlEncode(const tq7PAString& in, tq7PAString& out);

// out = the template, each binding's placeholder replaced (first occurrence
// only) by its encoded value.
void ExpandPreviewUrl(tq7PWString& out, const tq7std::vector<TPlaceholderBinding>& bindings,
                      const tq7PWString& text);
bool BuildMarkerPreviewUrl(const PreviewUrlTemplate& text, tq7PWString& out, int64 itemId, const tq7PWString& label,
                           int64 lbsCommandsMask, int32 favourite, const TWindowSize& window);
bool BuildPositionPreviewUrl(const PreviewUrlTemplate& text, tq7PWString& out, double latitude, double longitude,
                             const TWindowSize& window);
