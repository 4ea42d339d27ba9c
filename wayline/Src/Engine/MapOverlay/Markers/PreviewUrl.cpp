/*
 * Fills a URL template for a marker or a position. Both build functions turn their arguments into
 * local strings, bind each placeholder to a callback in one list, and hand that list to
 * ExpandPreviewUrl, which calls each callback, percent-encodes the result and puts it into the
 * text. Engine and device values come from one CPreviewUrlParameters object per build and are
 * looked up during the expansion. The bindings refer to that object and to the local strings by
 * pointer, so both must live until the expansion is over.
 */
#include "Engine/MapOverlay/Markers/PreviewUrl.h"

#include <charconv>
#include <cstdio>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "CommonSettings.h"
#include "ISOCode.h"

namespace {

tq7Api::ICommonSettings* EngineSettings() {
  // Checked first so that a build without static data gets null here; the getters then fall back
  // to an empty text or a default.
  if (!CStaticData::Exists()) return nullptr;
  tq7Api::CServicesManager* services = CStaticData::GetServicesManager();
  return services ? services->GetCommonSettings() : nullptr;
}

CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

bool Assign(tq7PWString& out, const char* narrow) { return out.AssignUTF8(narrow ? narrow : "") != 0; }

// Returns its argument, which lets a ready text be bound as a callback just like a getter.
const wchar* FixedText(const wchar* text) { return text; }

tq7PWString Wide(const char* s) {
  tq7PWString w;
  w.AssignUTF8(s);
  return w;
}

// A six-decimal number with a point, whatever the process locale.
bool FormatDegrees(double v, char* buffer, size_t size) {
  // One byte is held back for the terminator, as to_chars writes none: 52.5 becomes "52.500000". A
  // number too long for the buffer is reported as an error, not cut.
  auto r = std::to_chars(buffer, buffer + size - 1, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return false;
  *r.ptr = 0;
  return true;
}

void Bind(tq7std::vector<TPlaceholderBinding>& list, const char* placeholder,
          const tq7std::procedure<const wchar*>& value) {
  TPlaceholderBinding b;
  b.placeholder = Wide(placeholder);
  b.value = value;
  list.push_back(b);
}

typedef const wchar* (CPreviewUrlParameters::*TGetter)();

// Stores the object and the getter without calling it; the value is worked out when the expansion
// asks for it.
void BindGetter(tq7std::vector<TPlaceholderBinding>& list, const char* placeholder, CPreviewUrlParameters& p,
                TGetter getter) {
  Bind(list, placeholder, tq7std::procedure<const wchar*>(&p, getter));
}

// Binds the string's own character pointer, so text must outlive the list and stay unchanged.
// Passing a temporary would leave the binding pointing at freed characters.
void BindText(tq7std::vector<TPlaceholderBinding>& list, const char* placeholder, const tq7PWString& text) {
  Bind(list, placeholder, tq7std::procedure<const wchar*>(&FixedText, text.GetString() ? text.GetString() : u""));
}

// The engine and device placeholders shared by both expansions (1 to 8).
void BindEngineValues(tq7std::vector<TPlaceholderBinding>& list, CPreviewUrlParameters& p) {
  BindGetter(list, "%%TQ7_APP_VAR%%", p, &CPreviewUrlParameters::GetAppVariant);
  BindGetter(list, "%%TQ7_LANG_CODE%%", p, &CPreviewUrlParameters::GetLanguageCode);
  BindGetter(list, "%%TQ7_SCRIPT_CODE%%", p, &CPreviewUrlParameters::GetScriptCode);
  BindGetter(list, "%%TQ7_REGION_CODE%%", p, &CPreviewUrlParameters::GetRegionCode);
  BindGetter(list, "%%TQ7_UNIT_SYSTEM%%", p, &CPreviewUrlParameters::GetUnitSystem);
  BindGetter(list, "%%TQ7_SDK_VER%%", p, &CPreviewUrlParameters::GetSdkVersion);
  BindGetter(list, "%%TQ7_DPI_X%%", p, &CPreviewUrlParameters::GetDpiX);
  BindGetter(list, "%%TQ7_DPI_Y%%", p, &CPreviewUrlParameters::GetDpiY);
}

}  // namespace

bool PreviewUrlTemplate::SetText(const tq7PAString& utf8) {
  return m_text.AssignUTF8(utf8.GetString() ? utf8.GetString() : "") != 0;
}

// ---------------------------------------------------------------------------

const wchar* CPreviewUrlParameters::GetAppVariant() {
  // Made once and then reused. If the assignment fails the member stays empty and the next request
  // tries again.
  if (m_appVariant.IsEmpty()) {
    char text[16];
    if (std::snprintf(text, sizeof text, "%d", int(tq7Platform::GetAppVariant())) > 0) Assign(m_appVariant, text);
  }
  return m_appVariant.GetString() ? m_appVariant.GetString() : u"";
}

// Runs for every language, script and region request and rewrites all three members, so a pointer
// from one of these getters is good only until the next is called. Emptying them first means that
// missing settings or a failed query give empty texts, not those of an earlier language.
void CPreviewUrlParameters::LoadLanguage() {
  m_language.Empty();
  m_script.Empty();
  m_region.Empty();
  tq7Api::ICommonSettings* settings = EngineSettings();
  tq7Api::ILanguage* language = nullptr;
  if (!settings || settings->GetLanguage(language) != 0 || !language) return;
  Assign(m_language, language->GetLanguageCode().GetStringA());
  Assign(m_script, language->GetScriptCode().GetStringA());
  Assign(m_region, language->GetRegionCode().GetStringA());
  language->Release();
}

const wchar* CPreviewUrlParameters::GetLanguageCode() {
  LoadLanguage();
  return m_language.GetString() ? m_language.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetScriptCode() {
  LoadLanguage();
  return m_script.GetString() ? m_script.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetRegionCode() {
  LoadLanguage();
  return m_region.GetString() ? m_region.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetUnitSystem() {
  m_unitSystem.Empty();
  tq7Api::ICommonSettings* settings = EngineSettings();
  // Missing settings count as 0, so the result is then "metric".
  switch (settings ? settings->GetUnitSystem() : 0) {
    case 0: Assign(m_unitSystem, "metric"); break;
    case 1: Assign(m_unitSystem, "imperial-uk"); break;
    case 2: Assign(m_unitSystem, "imperial-us"); break;
    // An unlisted value asserts and leaves the text empty, as it was cleared above.
    default: TQ7_ASSERT_TEXT(false, "false"); break;
  }
  return m_unitSystem.GetString() ? m_unitSystem.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetSdkVersion() {
  if (m_sdkVersion.IsEmpty()) {
    const TVersionInfo version;
    char text[64];
    if (std::snprintf(text, sizeof text, "%d.%d.%s", version.GetMajor(), version.GetMinor(), version.GetBuildTag()) > 0)
      Assign(m_sdkVersion, text);
  }
  return m_sdkVersion.GetString() ? m_sdkVersion.GetString() : u"";
}

void CPreviewUrlParameters::LoadDpi() {
  // The two values are kept as a pair: both are set or, after a failure, both are empty, so one
  // non-empty member shows that the query was already answered. A failed query is repeated at the
  // next request.
  if (!m_dpiX.IsEmpty() || !m_dpiY.IsEmpty()) return;
  tq7Api::ICommonSettings* settings = EngineSettings();
  int32 x = 0, y = 0;
  if (!settings || settings->GetScreenDpi(x, y) != 0) return;
  char tx[16], ty[16];
  if (std::snprintf(tx, sizeof tx, "%d", x) <= 0 || std::snprintf(ty, sizeof ty, "%d", y) <= 0 || !Assign(m_dpiX, tx) ||
      !Assign(m_dpiY, ty)) {
    m_dpiX.Empty();
    m_dpiY.Empty();
  }
}

const wchar* CPreviewUrlParameters::GetDpiX() {
  LoadDpi();
  return m_dpiX.GetString() ? m_dpiX.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetDpiY() {
  LoadDpi();
  return m_dpiY.GetString() ? m_dpiY.GetString() : u"";
}

const wchar* CPreviewUrlParameters::GetColorScheme() {
  // Day colours are the default when there is no scene or no current map service.
  bool night = false;
  if (CSceneMgr* scene = Scene())
    if (CMapService* service = scene->GetCurrentMapService()) night = service->Preferences().GetNightColors();
  Assign(m_colorScheme, night ? "N" : "D");
  return m_colorScheme.GetString();
}

const wchar* CPreviewUrlParameters::GetMapLanguage() {
  tq7Api::ICommonSettings* settings = EngineSettings();
  Assign(m_mapLanguage, settings && settings->GetNativeMapLanguage() ? "native" : "automatic");
  return m_mapLanguage.GetString();
}

// ---------------------------------------------------------------------------

bool PreviewUrlEncode(const tq7PAString& in, tq7PAString& out) {
  static const char kHex[] = "0123456789ABCDEF";
  const uint32 length = in.GetLength();
  // Clears the result before the input is read, so in and out must be different strings.
  out.Empty();
  // In the worst case every byte grows to three, plus the terminator. Dividing the capacity,
  // rather than multiplying the length, keeps the test itself from overflowing.
  if (length > (tq7PAStringBase::kMaxCapacity - 1) / 3) return false;
  if (length == 0) return true;
  if (!out.Resize(3 * length, '#')) return false;
  const uint8* s = reinterpret_cast<const uint8*>(in.GetString());
  char* o = out.GetBuffer();
  uint32 w = 0;
  for (uint32 i = 0; i < length; ++i) {
    const uint8 b = s[i];
    // "a b" reserves 9 characters and writes 5, "a%20b"; SetLength then trims the rest. Bytes are
    // read as unsigned, so the UTF-8 pair C3 A9 indexes the hex table correctly and gives
    // "%C3%A9".
    if (b >= 33 && b <= 126 && b != '%' && b != '+') {
      o[w++] = char(b);
    } else {
      o[w++] = '%';
      o[w++] = kHex[b >> 4];
      o[w++] = kHex[b & 15];
    }
  }
  o[w] = 0;
  return out.SetLength(w) != 0;
}

// Works through the bindings in list order, calling each callback even if the template lacks its
// placeholder. Since "%" is encoded, a value cannot bring in a placeholder of its own: a label
// "%%TQ7_WINDOW_WIDTH%%" turns into "%25%25TQ7_WINDOW_WIDTH%25%25", which the later width binding
// does not match.
void ExpandPreviewUrl(tq7PWString& out, const tq7std::vector<TPlaceholderBinding>& bindings, const tq7PWString& text) {
  out = text;
  for (uint32 i = 0; i < bindings.size(); ++i) {
    const wchar* value = bindings[i].value();
    tq7PWString wide(value ? value : u"");
    tq7PAString utf8(wide);
    tq7PAString encoded;
    // A value that cannot be encoded leaves its placeholder in the text, and the remaining
    // bindings are still applied.
    if (!PreviewUrlEncode(utf8, encoded)) continue;
    tq7PWString replacement(encoded);
    out.Replace(bindings[i].placeholder.GetString(), replacement.GetString() ? replacement.GetString() : u"", 0);
  }
}

// Returns false only when a number cannot be formatted, and out is then untouched. True does not
// promise that every placeholder was filled.
bool BuildMarkerPreviewUrl(const PreviewUrlTemplate& text, tq7PWString& out, int64 itemId, const tq7PWString& label,
                           int64 lbsCommandsMask, int32 favourite, const TWindowSize& window) {
  // The longest 64-bit number takes 20 characters with its sign and the longest 32-bit one 11, so
  // both sizes leave room for the terminator.
  char id[32], mask[32], width[16], height[16];
  if (std::snprintf(id, sizeof id, "%lld", static_cast<long long>(itemId)) <= 0 ||
      std::snprintf(mask, sizeof mask, "%lld", static_cast<long long>(lbsCommandsMask)) <= 0 ||
      std::snprintf(width, sizeof width, "%d", window.width) <= 0 ||
      std::snprintf(height, sizeof height, "%d", window.height) <= 0)
    return false;
  const tq7PWString idText = Wide(id), maskText = Wide(mask), widthText = Wide(width), heightText = Wide(height);
  // Only exactly 1 counts as a favourite; 2 or -1 gives "0".
  const tq7PWString favouriteText = Wide(favourite == 1 ? "1" : "0");
  CPreviewUrlParameters p;
  tq7std::vector<TPlaceholderBinding> list;
  BindEngineValues(list, p);
  BindText(list, "%%TQ7_ITEM_ID%%", idText);
  BindText(list, "%%TQ7_ITEM_LABEL%%", label);
  BindGetter(list, "%%TQ7_COLOR_SCHEME%%", p, &CPreviewUrlParameters::GetColorScheme);
  BindGetter(list, "%%TQ7_MAP_LANGUAGE%%", p, &CPreviewUrlParameters::GetMapLanguage);
  BindText(list, "%%TQ7_LBS_COMMANDS_MASK%%", maskText);
  BindText(list, "%%TQ7_IS_FAVORITE%%", favouriteText);
  BindText(list, "%%TQ7_WINDOW_WIDTH%%", widthText);
  BindText(list, "%%TQ7_WINDOW_HEIGHT%%", heightText);
  ExpandPreviewUrl(out, list, text.GetText());
  return true;
}

bool BuildPositionPreviewUrl(const PreviewUrlTemplate& text, tq7PWString& out, double latitude, double longitude,
                             const TWindowSize& window) {
  char lat[64], lon[64], width[16], height[16];
  if (!FormatDegrees(latitude, lat, sizeof lat) || !FormatDegrees(longitude, lon, sizeof lon) ||
      std::snprintf(width, sizeof width, "%d", window.width) <= 0 ||
      std::snprintf(height, sizeof height, "%d", window.height) <= 0)
    return false;
  // Named strings, not temporaries, because the bindings below point into them until
  // ExpandPreviewUrl returns.
  const tq7PWString latText = Wide(lat), lonText = Wide(lon), widthText = Wide(width), heightText = Wide(height);
  CPreviewUrlParameters p;
  tq7std::vector<TPlaceholderBinding> list;
  BindEngineValues(list, p);
  BindText(list, "%%TQ7_LATITUDE%%", latText);
  BindText(list, "%%TQ7_LONGITUDE%%", lonText);
  BindGetter(list, "%%TQ7_COLOR_SCHEME%%", p, &CPreviewUrlParameters::GetColorScheme);
  BindGetter(list, "%%TQ7_MAP_LANGUAGE%%", p, &CPreviewUrlParameters::GetMapLanguage);
  BindText(list, "%%TQ7_WINDOW_WIDTH%%", widthText);
  BindText(list, "%%TQ7_WINDOW_HEIGHT%%", heightText);
  ExpandPreviewUrl(out, list, text.GetText());
  return true;
}
