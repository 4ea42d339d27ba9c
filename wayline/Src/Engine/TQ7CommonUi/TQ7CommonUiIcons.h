// The screens' icons: icons of the engine's icon database by id, decorated
// search-result icons (a base icon with a side sign), and the small
// decorations the list screens put on icons, drawn in software into the
// host's 16-, 24- or 32-bit bitmaps: a download bar with its percentage or
// a paused sign, a badge with a number, an exclamation mark or an icon, a
// voice icon (country flag, gender sign and a language label), and an icon
// centred on a background. Everything runs on the thread that ticks the
// engine.
#pragma once
#include <string>

#include <IconApi.h>
#include "Icon/IconHandles.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/Periphery/ApiString.h"

class CContentStoreItem;
class tq7POffscreen;
class tq7PFontRenderer;
class CSceneMgr;

namespace tq7Api {

namespace Icon {
class Service;
}

class ITQ7CommonUiIcons {
 public:
  virtual ~ITQ7CommonUiIcons() {}
  // A new icon (the caller releases it), or null.
  virtual IIcon* GetIcon(uint32 iconId) = 0;
  // statusKind 0 none, 1 downloading (statusValue percent), 2 paused;
  // badgeKind 0 none, 1 "!", 2 badgeNumber, 3 a small icon.
  virtual bool DrawDecorations(IBitmap& bitmap, int32 statusKind, int32 badgeKind, int32 statusValue,
                               int32 badgeNumber) = 0;
  virtual bool DrawVoiceItemIcon(IBitmap& bitmap, CContentStoreItem* item, bool showLabel, int32 labelColour) = 0;
  virtual bool DrawCenteredIcon(IBitmap& bitmap, uint32 iconId) = 0;
  virtual bool DrawVoiceIcon(IBitmap& bitmap, const IString& nativeLanguage, const IString& countryText,
                             int32 genderIconId, bool showLabel, int32 labelColour) = 0;
};

}  // namespace tq7Api

namespace tq7CommonUi {

// A base icon with a sign on one side (kind 1 left: icon 6014, kind 2
// right: 6015). Its id is the base's id with the kind in bits 28 to 31.
class CDecoratedIcon : public tq7Api::IconImpl {
 public:
  CDecoratedIcon(const tq7Api::IIcon* base, int32 kind);
  ~CDecoratedIcon() override;
  CDecoratedIcon(const CDecoratedIcon&) = delete;
  CDecoratedIcon& operator=(const CDecoratedIcon&) = delete;

  // Copies into the base icon and takes its id (the decoration goes).
  void CopyFrom(const tq7Api::IIcon& other) override;
  // A 32-bit bitmap is cleared to transparent white first; -7 without the
  // icon database.
  int32 Render(tq7Api::IBitmap& bitmap, bool blend) override;
  int32 RenderWithMask(tq7Api::IBitmap&, tq7Api::IBitmap&, int32) override { return -4; }
  // The base icon's natural size.
  tq7Api::TSize GetSize() const override;
  void Release() override { delete this; }
  tq7Api::IIcon* Clone() const override;

  const tq7Api::IIcon* GetBase() const { return m_baseIcon; }
  int32 GetDecorationKind() const { return m_kind; }
  static uint32 SignIconOf(int32 kind) { return kind == 1 ? 6014u : kind == 2 ? 6015u : 0u; }

 private:
  tq7Api::IIcon* m_baseIcon = nullptr;
  int32 m_kind;
};

class CTQ7CommonUiIcons : public tq7Api::ITQ7CommonUiIcons {
 public:
  enum : uint32 {
    kBadgeBackground = 24046,
    kDownloadBackground = 24047,
    kDownloadPaused = 24048,
    kBadgeIcon = 24052,
    kVoiceMale = 22109,
    kVoiceFemale = 22108,
    kVoiceUnknown = 22036,
    kNoFlag = 2232,
    kCentredBackground = 16002,
  };
  static const uint32 kGreyBar = 0xFF9D9E9Du, kProgressBar = 0xFFE16941u;

  CTQ7CommonUiIcons() = default;
  CTQ7CommonUiIcons(const CTQ7CommonUiIcons&) = delete;
  CTQ7CommonUiIcons& operator=(const CTQ7CommonUiIcons&) = delete;

  tq7Api::IIcon* GetIcon(uint32 iconId) override;
  bool DrawDecorations(tq7Api::IBitmap& bitmap, int32 statusKind, int32 badgeKind, int32 statusValue,
                       int32 badgeNumber) override;
  bool DrawVoiceItemIcon(tq7Api::IBitmap& bitmap, CContentStoreItem* item, bool showLabel,
                         int32 labelColour) override;
  bool DrawCenteredIcon(tq7Api::IBitmap& bitmap, uint32 iconId) override;
  bool DrawVoiceIcon(tq7Api::IBitmap& bitmap, const tq7Api::IString& nativeLanguage,
                     const tq7Api::IString& countryText, int32 genderIconId, bool showLabel,
                     int32 labelColour) override;

  // Decorated ids exist only in application variant 16.
  static bool IsDecoratedId(uint32 id);
  static uint32 MakeDecoratedId(uint32 base, int32 kind) { return base | uint32(kind) << 28; }
  static uint32 GetBaseId(uint32 id) { return IsDecoratedId(id) ? id & 0x0FFFFFFFu : id; }

  // The engine's icon database, taken at the controller's initialisation
  // and forgotten when it shuts down.
  void ResolveIconService();
  void ForgetIconService();
  bool IsIconServiceResolved() const { return m_iconServiceResolved; }

  // The factor the badge texts multiply their font steps by.
  static float TextScale();
  // label when it fits into maxWidth pixels at the pixel size, else the
  // characters that fit but one, followed by "...".
  static std::u16string FitLabel(tq7PFontRenderer& fonts, const std::u16string& label, int32 size, int32 maxWidth);

 private:
  struct TCanvas;
  bool DrawDownloading(TCanvas& c, int32 percent, bool withText);
  bool DrawDownloadPause(TCanvas& c);
  bool DrawBadgeUsingIcon(TCanvas& c, uint32 iconId);
  bool DrawExclamationBadge(TCanvas& c);
  bool DrawBadgeNumber(TCanvas& c, int32 number);
  // The icon at w x h composited at (x, y); false (logged) when there is none.
  bool RenderIcon(uint32 iconId, int32 x, int32 y, int32 w, int32 h, tq7POffscreen& destination);
  // The font step for text within the limits (at least 4); width is the
  // text's width at that step.
  int32 FitText(tq7PFontRenderer& fonts, const char16_t* text, int32 firstStep, int32 widthLimit,
                int32 heightLimit, int32& width, int32& ascent, int32& descent);
  void DrawWhiteText(TCanvas& c, const char16_t* text, int32 x, int32 y);

  bool m_iconServiceResolved = false;
  tq7Api::Icon::Service* m_iconService = nullptr;
  // The chosen steps and text metrics of the call in progress.
  int32 m_work[7] = {-1, -1, -1, -1, -1, -1, -1};
};

}  // namespace tq7CommonUi
