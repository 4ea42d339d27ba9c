// The common UI's way in for the host application: the process-wide utility
// object, the engine initializer it produces, and the listeners through
// which the host hears how start-up goes and answers its questions.
#pragma once
#include "ApiCallLogger.h"
#include "ApiString.h"
#include "CategoryMappingApi.h"
#include "ISOCode.h"
#include "ServicesManager.h"
#include "TimerService.h"

namespace tq7Api {

class IAddressInfo;
class IAddressFieldsCollection;
class IIcon;
class ILandmark;
class IMapService;
class IMapServiceListener;
class ICoordinates;

// Told when a queued map screenshot was written (result 0) or failed.
class ITQ7SaveThumbnailListener {
 public:
  virtual ~ITQ7SaveThumbnailListener() {}
  virtual void OnThumbnailSaved(int result, const char* path) = 0;
};

// The answer to a question the common UI asked: 1 yes, any other value no.
class ITQ7CommonUiConfirmationListener {
 public:
  virtual ~ITQ7CommonUiConfirmationListener() {}
  virtual void OnConfirmation(int answer) = 0;
};

// How the engine start goes. The two questions hand over the object that
// must later receive the answer.
class ITQ7CommonUiInitListener {
 public:
  virtual ~ITQ7CommonUiInitListener() {}
  virtual void OnResourcesDownloadConfirmation(ITQ7CommonUiConfirmationListener* answer) = 0;
  virtual void OnStartupNetworkConnectionRequest(ITQ7CommonUiConfirmationListener* answer) = 0;
  virtual void OnResourcesDownloadStarted(bool started) = 0;
  virtual void OnResourcesDownloadProgress(int percent) = 0;
  virtual void OnResourcesDownloadFinished(int result) = 0;
  // 0: the engine is up with its first map service; else an engine error.
  virtual void OnInitFinished(int result) = 0;
};

// Starts the whole engine for the host. Text setters copy their argument;
// a null text leaves the stored one unchanged (except the settings-file
// prefix, which null clears).
class ITQ7CommonUiEngineInitializer {
 public:
  virtual ~ITQ7CommonUiEngineInitializer() {}
  virtual void SetAppId(int appId) = 0;
  virtual void SetUseHardware(bool on) = 0;
  virtual void SetAppVariant(unsigned variant) = 0;
  virtual void SetPhoneDataPath(const IString* path) = 0;
  virtual void SetMmcDataPath(const IString* path) = 0;
  virtual void SetReservedOption(bool on) = 0;
  virtual void SetDataSavePolicy(IServicesManager::TDataSavePolicy policy) = 0;
  // The device identifier.
  virtual void SetImei(const IString* imei) = 0;
  virtual void SetApiCallLogger(IApiCallLogger* logger) = 0;
  virtual void SetInitListener(ITQ7CommonUiInitListener* const& listener) = 0;
  virtual void SetTimerService(ITimerService* timer) = 0;
  virtual void SetMapServiceListener(IMapServiceListener* listener) = 0;
  virtual void SetCommonSettingsText(const IString* text) = 0;
  virtual void SetManufacturer(const IString* text) = 0;
  virtual void SetPlatformOption(int option) = 0;
  virtual void SetSettingsFilePrefix(const IString* prefix) = 0;
  virtual void SetDecimalSeparator(const IString* text) = 0;
  virtual void SetGroupingSeparator(const IString* text) = 0;
  virtual void SetProductName(const IString* text) = 0;
  virtual void SetConnectionLossNotice(bool on) = 0;
  virtual void SetDebugMode(bool on) = 0;
  virtual void SetRendererText(const IString* text) = 0;
  // The first map service start-up made, or null.
  virtual IMapService* GetMapService() = 0;
  virtual bool IsApiCallLoggingEnabled() = 0;
  // 0, or an engine error code; a failed engine creation is reported
  // through the init listener on the next host timer tick.
  virtual int Start(bool allowConfirmation) = 0;
  // Destroys the object.
  virtual void Release() = 0;
};

// The landmark-category mapping of the running edition (the edition code
// 16 maps the persistent store's categories, the others the product's own):
// its operations, answering null (or -1) without an engine.
class ITQ7LandmarkCategoryHelper {
 public:
  virtual ~ITQ7LandmarkCategoryHelper() {}
  virtual IList<ILandmarkCategory>* GetPoiCategories(int sourceId) = 0;
  virtual ILandmarkCategory* GetSourceCategory(int sourceId) = 0;
  virtual int GetSourceCategoryId(int poiCategoryId) = 0;
  virtual IList<ILandmarkCategory>* GetSourceCategories() = 0;
  // Whether one of the source categories has the identifier.
  virtual bool IsSourceCategory(int id) = 0;
};

// The process-wide utility object of the common UI.
// An ordered list of address-field ids (the indexes of IAddressInfo).
class IAddressFieldsCollection {
 public:
  virtual ~IAddressFieldsCollection() {}
  virtual int Count() const = 0;
  // 0 for an index outside the list.
  virtual int GetAt(int index) const = 0;
  virtual void Add(int fieldId) = 0;
  virtual void Clear() = 0;
};

// A country of the built-in table: its ISO 3166 alpha-3 code, its localized
// name and its flag.
class TCountryDetails {
 public:
  virtual ~TCountryDetails() {}
  virtual void CopyFrom(const TCountryDetails& other) = 0;
  virtual void GetCode(IString& out) const = 0;
  virtual void GetName(IString& out) const = 0;
  virtual void GetFlag(IIcon& out) const = 0;
};

class ITQ7CommonUiUtil {
 public:
  // The one object, made on the first call.
  static ITQ7CommonUiUtil* Instance();
  // Destroys the object; the next Instance() makes a new one.
  static void Release();

  virtual ~ITQ7CommonUiUtil() {}
  // The landmark's address fields in the order given (null: the default
  // order, or the short one without the country), trimmed, empty ones and
  // repeats of the one before left out, joined by ", ".
  virtual void FormatAddressFields(IString& out, const ILandmark& landmark, const IAddressFieldsCollection* fields,
                                   bool shortOrder) = 0;
  // The landmark's first description line: its name unless ignoreName, else
  // its street (with the house number unless noHouseNumber) or its place.
  virtual void FormatLandmarkTitle(IString& title, const ILandmark& landmark, int ignoreName, int noHouseNumber) = 0;
  // Both description lines: the title, and the address fields not in it
  // (the country left out when mode is not 0).
  virtual void FormatLandmarkTitles(IString& title, IString& subtitle, const ILandmark& landmark, int mode) = 0;
  // Street (with its house number), country code, postal code, settlement,
  // city, county and country, those not empty, joined by ", "; the name
  // when none is.
  virtual void FormatLandmarkAddress(IString& out, const ILandmark& landmark) = 0;
  // The title and the detail lines of a landmark's details screen: the
  // address line, after the description when it carries the details marker
  // (text 203, taken out). Nothing without the screen controller.
  virtual void FormatLandmarkDetails(IString& title, IList<IString>& lines, const ILandmark& landmark) = 0;
  // Title and subtitle joined by ", " (the title alone without a subtitle).
  virtual void FormatLandmarkOneLine(IString& out, const ILandmark& landmark, int mode) = 0;
  // The street-first title without the house number, trimmed.
  virtual void FormatLandmarkName(IString& out, const ILandmark& landmark) = 0;
  // The address's fields that are not empty, each trimmed, in field order,
  // joined by ", "; true.
  virtual bool FormatAddressInfo(const IAddressInfo& address, IString& out) = 0;
  // Kept for the slot order: returns its argument.
  virtual int Reserved9(int value) = 0;
  // A new list (the caller releases it) of the 255 countries of the
  // built-in table, each with its ISO 3166 alpha-3 code, its localized name
  // (an entry whose name cannot be had is left out) and its flag, as asked.
  virtual void ListCountries(IList<TCountryDetails>*& out, bool withCodes, bool withNames, bool withFlags) = 0;
  // Title, subtitle, the coordinates with their hemisphere words, the last
  // telephone number and the last web address, those not empty.
  virtual void FormatLandmarkDetailLines(IList<IString>& out, const ILandmark& landmark) = 0;
  // The message text id of an engine error code (503 for codes it does not
  // know).
  virtual int GetErrorStringId(int errorCode) = 0;
  // A new initializer on every call; the caller owns it.
  virtual void CreateEngineInitializer(ITQ7CommonUiEngineInitializer** out) = 0;
  // A new code object (the caller releases it) with the three-letter code
  // of a two-letter one (empty unless the input has two letters).
  virtual IISOCode* LanguageCode2To3(const IISOCode& code) = 0;
  virtual IISOCode* CountryCode2To3(const IISOCode& code) = 0;
  // The two-letter code of a three-letter one (empty when it has none).
  virtual void LanguageCode3To2(const IISOCode& code, IString& out) = 0;
  // (Upper case.)
  virtual void CountryCode3To2(const IISOCode& code, IString& out) = 0;
  virtual ITQ7LandmarkCategoryHelper* GetLandmarkCategoryHelper() = 0;
  // A map screenshot of width x height around centre queued into the file
  // path (the screen controller's screenshots helper renders it later and
  // tells the listener; requests without one survive a restart): 0; -15 for
  // a zero size or a helper without its map service yet; -21 without the
  // screen controller or its helper.
  virtual int SaveMapAsImage(const ICoordinates& centre, const IString& path, int width, int height,
                             bool showPosition, ITQ7SaveThumbnailListener* listener) = 0;
  // The same rendered now through a map service with a GL view: the
  // rendering's result (the file replaced only when the view's tiles were
  // complete, their status written to tilesStatus when given); -21 without
  // such a map service, the screen controller or the position icons.
  virtual int SaveMapAsImage(IMapService* ms, const ICoordinates& centre, const IString& path, int width, int height,
                             bool showPosition, int* tilesStatus) = 0;
  // The subject of a mail of kind 0 (feedback), 1 (error report) or 2
  // (shared location) with the product title and the engine version; false
  // (out unchanged) for another kind.
  virtual bool FormatEmailSubject(IString& out, const IString& text, int kind) = 0;
  // A latitude or longitude typed by the user (degrees, minutes and seconds
  // with their marks, a sign or hemisphere letter): 0 invalid, 1 incomplete
  // so far, 2 a complete value in range (written to out).
  virtual int ParseLatitude(const IString& text, double& out) = 0;
  virtual int ParseLongitude(const IString& text, double& out) = 0;
  // The engine's own device identifier (16 upper-case characters derived
  // from the one given at start-up); empty without an engine.
  virtual void GetDeviceIdentifier(IString& out) = 0;
  virtual bool IsValidEmailAddress(const IString& address) = 0;
  // Kept for the slot order: returns 0.
  virtual int Reserved29() = 0;
};

}  // namespace tq7Api
