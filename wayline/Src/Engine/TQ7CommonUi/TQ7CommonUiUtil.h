// The common UI's process-wide utility object: it makes engine initializers
// and keeps the host's texts and flags that the screens read (device maker,
// the common-settings text, number separators, debug and connection-loss
// flags), and maps engine error codes to message text ids.
#pragma once
#include <CommonUiApi.h>

#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

class CContentStoreItem;
namespace mvc {
class ToolbarsControllerImpl;
}

namespace tq7Api {
class ICoordinates;
class IconImpl;
class IExtrasItem;
}

class CTQ7LandmarkCategoryHelper : public tq7Api::ITQ7LandmarkCategoryHelper {
 public:
  tq7Api::IList<tq7Api::ILandmarkCategory>* GetPoiCategories(int sourceId) override;
  tq7Api::ILandmarkCategory* GetSourceCategory(int sourceId) override;
  int GetSourceCategoryId(int poiCategoryId) override;
  tq7Api::IList<tq7Api::ILandmarkCategory>* GetSourceCategories() override;
  bool IsSourceCategory(int id) override;
  // The mapping of the running edition, or null.
  static tq7Api::IPoiCategoryMapping* Mapping();
};

// A growable list of address-field ids.
class CAddressFieldsCollection : public tq7Api::IAddressFieldsCollection {
 public:
  int Count() const override { return int(m_ids.size()); }
  int GetAt(int index) const override { return index >= 0 && index < Count() ? m_ids[size_t(index)] : 0; }
  void Add(int fieldId) override { m_ids.push_back(fieldId); }
  void Clear() override { m_ids.clear(); }

 private:
  std::vector<int> m_ids;
};

// A country record of ListCountries: code, name and flag, each its own.
class TCountryDetailsImpl : public tq7Api::TCountryDetails, public tq7Alloc {
 public:
  TCountryDetailsImpl();
  ~TCountryDetailsImpl() override;
  TCountryDetailsImpl(const TCountryDetailsImpl&) = delete;
  TCountryDetailsImpl& operator=(const TCountryDetailsImpl&) = delete;

  void CopyFrom(const tq7Api::TCountryDetails& other) override;
  void GetCode(tq7Api::IString& out) const override { out.Assign(m_code); }
  void GetName(tq7Api::IString& out) const override { out.Assign(m_name); }
  void GetFlag(tq7Api::IIcon& out) const override;

  tq7Api::IString& Code() { return m_code; }
  tq7Api::IString& Name() { return m_name; }
  // The flag icon (null when it could not be made).
  tq7Api::IconImpl* Flag() { return m_flag; }

 private:
  tq7ApiImpl::TStringImpl m_code;
  tq7ApiImpl::TStringImpl m_name;
  tq7Api::IconImpl* m_flag;
};

// True when the text, trimmed of white space at both ends, is empty.
bool IsEmptyText(const tq7Api::IString& text);
// True when both texts, each trimmed of white space at both ends, are equal.
bool TextsEqual(const tq7Api::IString& a, const tq7Api::IString& b);

// The item is a recorded voice (content type 4).
bool IsRecordedVoiceItem(const tq7Api::IExtrasItem& item);
// The item is a text-to-speech voice (content type 5).
bool IsTtsVoiceItem(const tq7Api::IExtrasItem& item);
// The content type is a voice (4 or 5).
bool IsVoiceItemType(int type);

// Some item of the list compares equal to id.
template <typename I, typename Id>
bool ListHasItem(const tq7Api::IList<I>& list, const Id& id) {
  for (int i = 0; i < list.Count(); ++i)
    if (const I* item = list.GetAt(i))
      if (*item == id) return true;
  return false;
}

// The list a service gives for id (a new list, released here) has an item.
template <typename I, typename Service>
bool HasEntries(int32 id, Service&& service) {
  tq7Api::IList<I>* list = service(id);
  if (!list) return false;
  const bool any = list->Count() > 0;
  list->Release();
  return any;
}

class CTQ7CommonUiUtil : public tq7Api::ITQ7CommonUiUtil {
 public:
  // The one object (made on first use), the same as ITQ7CommonUiUtil::Instance().
  static CTQ7CommonUiUtil* Get();

  // While it lives, the screen texts take their units, separators and
  // strings from the running product through it.
  CTQ7CommonUiUtil();
  ~CTQ7CommonUiUtil() override;

  // tq7Api::ITQ7CommonUiUtil
  void FormatAddressFields(tq7Api::IString& out, const tq7Api::ILandmark& landmark,
                           const tq7Api::IAddressFieldsCollection* fields, bool shortOrder) override;
  void FormatLandmarkTitle(tq7Api::IString& title, const tq7Api::ILandmark& landmark, int ignoreName,
                           int noHouseNumber) override;
  void FormatLandmarkTitles(tq7Api::IString& title, tq7Api::IString& subtitle, const tq7Api::ILandmark& landmark,
                            int mode) override;
  void FormatLandmarkAddress(tq7Api::IString& out, const tq7Api::ILandmark& landmark) override;
  // The title and the detail lines of a landmark: with the controller
  // running, its address line, after its description when the description
  // carries the details marker (text 203, taken out); nothing without the
  // controller. Title and address line are the landmark's titles.
  void FormatLandmarkDetails(tq7Api::IString& title, tq7Api::IList<tq7Api::IString>& lines,
                             const tq7Api::ILandmark& landmark) override;
  void FormatLandmarkOneLine(tq7Api::IString& out, const tq7Api::ILandmark& landmark, int mode) override;
  void FormatLandmarkName(tq7Api::IString& out, const tq7Api::ILandmark& landmark) override;
  bool FormatAddressInfo(const tq7Api::IAddressInfo& address, tq7Api::IString& out) override;
  int Reserved9(int value) override { return value; }
  void ListCountries(tq7Api::IList<tq7Api::TCountryDetails>*& out, bool withCodes, bool withNames,
                     bool withFlags) override;
  void FormatLandmarkDetailLines(tq7Api::IList<tq7Api::IString>& out, const tq7Api::ILandmark& landmark) override;
  int GetErrorStringId(int errorCode) override;
  void CreateEngineInitializer(tq7Api::ITQ7CommonUiEngineInitializer** out) override;
  tq7Api::IISOCode* LanguageCode2To3(const tq7Api::IISOCode& code) override;
  tq7Api::IISOCode* CountryCode2To3(const tq7Api::IISOCode& code) override;
  void LanguageCode3To2(const tq7Api::IISOCode& code, tq7Api::IString& out) override;
  void CountryCode3To2(const tq7Api::IISOCode& code, tq7Api::IString& out) override;
  tq7Api::ITQ7LandmarkCategoryHelper* GetLandmarkCategoryHelper() override { return &m_categoryHelper; }
  int SaveMapAsImage(const tq7Api::ICoordinates& centre, const tq7Api::IString& path, int width, int height,
                     bool showPosition, tq7Api::ITQ7SaveThumbnailListener* listener) override;
  int SaveMapAsImage(tq7Api::IMapService* ms, const tq7Api::ICoordinates& centre, const tq7Api::IString& path,
                     int width, int height, bool showPosition, int* tilesStatus) override;
  bool FormatEmailSubject(tq7Api::IString& out, const tq7Api::IString& text, int kind) override;
  int ParseLatitude(const tq7Api::IString& text, double& out) override;
  int ParseLongitude(const tq7Api::IString& text, double& out) override;
  void GetDeviceIdentifier(tq7Api::IString& out) override;
  bool IsValidEmailAddress(const tq7Api::IString& address) override;
  int Reserved29() override { return 0; }

  // A message dialog of the text, or (no text) of the code's message text;
  // nothing for -3 (cancelled).
  void DisplayMessage(int32 errorCode, const tq7Api::IString* text);
  // "%.2f %s": kilobytes, megabytes or gigabytes (text ids 9, 10, 11) below
  // the next unit, else bytes (id 8).
  void FormatFileSize(int64 bytes, tq7Api::IString& out);
  // Whole minutes of a number of seconds, rounded ("< 1" or "<1" below
  // half a minute), and the unit (text id 707 in upper case).
  void FormatDurationValue(int seconds, tq7Api::IString& value, tq7Api::IString& unit, bool spaced);
  // A distance and a time for a list item: "<time> <unit>, <distance>
  // <unit>", or with the flag set "<text 691>, <distance> <unit>".
  void FormatDistanceAndTime(uint32 metres, uint32 seconds, bool flag, tq7Api::IString& out);
  // The same in parts, units in upper case: distance value, distance unit,
  // time value, time unit; with the flag "<text 691>, <distance>" and the
  // unit (the time parts untouched).
  void FormatDistanceAndTimeParts(uint32 metres, uint32 seconds, bool flag, tq7Api::IString& first,
                                  tq7Api::IString& second, tq7Api::IString& third, tq7Api::IString& fourth);
  // The current position as coordinates: -21 (out untouched) without the
  // main map service of the augmented-reality controller; else 0 and the
  // map point under the screen controller's position point.
  int32 GetCurrentCoordinates(tq7Api::ICoordinates& out);
  // Whether the screen can show where the device is: nothing written
  // without the screen controller; unavailable when the controller's map
  // service is not the main one; else the guidance position with fromFix
  // while a fix is held, the last valid position without (fromFix false),
  // or unavailable. The coordinates stay the utility's until the next call.
  void GetPositionState(const tq7Api::ICoordinates*& coordinates, bool& available, bool& fromFix);
  tq7Api::IAddressFieldsCollection& GetAddressFields() { return m_addressFields; }
  // The hemisphere word of a latitude or longitude (ids 280 to 283).
  tq7PWString GetHemisphereText(bool latitude, double value);
  // The text id of a voice's language (its ISO 639 three-letter code, ids
  // 883 to 929), or -1.
  static int32 VoiceLanguageStringId(const char* code3);
  // A voice item's language name: the text of its name before a "(" when it
  // has one, else the text of its language code's id (empty for others).
  void GetVoiceLanguageName(const tq7Api::IString& itemName, const tq7Api::IISOCode& language, tq7Api::IString& out);
  // The text between the first "(" and the first ")" of a voice item's
  // name, or the whole name.
  void GetVoiceQualifier(const tq7Api::IString& itemName, tq7Api::IString& out);
  // The same for a voice content item of the extras (its name and language).
  void GetVoiceLanguageName(CContentStoreItem& voiceItem, tq7Api::IString& out);
  void GetVoiceQualifier(CContentStoreItem& voiceItem, tq7Api::IString& out);
  // The content item of the voice selected in the common settings: the
  // first of the recorded voices (a recorded selection) or of the
  // text-to-speech voices whose file is the voice's path, letter case
  // ignored; null without one, without the extras' content manager, or for
  // a voice of another type. (With the extras: wayline_mvc_list.)
  CContentStoreItem* FindCurrentVoiceItem();
  // That item's name; without one, text 656 for a text-to-speech voice,
  // else empty.
  void GetCurrentVoiceName(tq7Api::IString& out);
  // The coordinate parser behind ParseLatitude and ParseLongitude (the value
  // unchecked against the range).
  static int ParseCoordinate(const tq7Api::IString& text, bool latitude, double& out);

  const tq7Api::IString& GetManufacturer() const { return m_manufacturer; }
  void SetManufacturer(const tq7Api::IString& text) { m_manufacturer.Assign(text); }
  const tq7Api::IString& GetCommonSettingsText() const { return m_commonSettingsText; }
  void SetCommonSettingsText(const tq7Api::IString& text) { m_commonSettingsText.Assign(text); }
  const tq7Api::IString& GetDecimalSeparator() const { return m_decimalSeparator; }
  void SetDecimalSeparator(const tq7Api::IString& text) { m_decimalSeparator.Assign(text); }
  const tq7Api::IString& GetGroupingSeparator() const { return m_groupingSeparator; }
  void SetGroupingSeparator(const tq7Api::IString& text) { m_groupingSeparator.Assign(text); }
  bool GetConnectionLossNotice() const { return m_connectionLossNotice; }
  void SetConnectionLossNotice(bool on) { m_connectionLossNotice = on; }
  bool GetDebugFlag() const { return m_debugFlag; }
  void SetDebugFlag(bool on) { m_debugFlag = on; }
  // Set by the engine start: the interface language the host gives next is
  // the first of this run, and its region may choose the unit system.
  bool IsFirstLanguage() const { return m_firstLanguage; }
  // The tool-bars controller of the screens, made on the first call and
  // destroyed with this object (built with the tool bars).
  mvc::ToolbarsControllerImpl* GetToolbarsController();
  void SetFirstLanguage(bool on) { m_firstLanguage = on; }

 private:
  bool m_firstLanguage = false;
  void (*m_releaseToolbars)() = nullptr;
  CAddressFieldsCollection m_addressFields;
  tq7ApiImpl::TStringImpl m_manufacturer;
  tq7ApiImpl::TStringImpl m_commonSettingsText;
  tq7ApiImpl::TStringImpl m_decimalSeparator;
  tq7ApiImpl::TStringImpl m_groupingSeparator;
  CTQ7LandmarkCategoryHelper m_categoryHelper;
  CTQ7CommonUiTextSource m_textSource{m_decimalSeparator, m_groupingSeparator};
  tq7Api::ICoordinates* m_positionState = nullptr;
  IUITextSource* m_previousTextSource = nullptr;
  bool m_connectionLossNotice = false;
  bool m_debugFlag = false;
};
