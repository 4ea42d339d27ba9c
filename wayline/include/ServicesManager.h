// The entry of the engine's public class interface: the one process-wide
// services manager, created, reached and destroyed through three exported
// static operations, and the table of operations through which every client
// obtains the engine's services and the interface's value objects.
//
// Produce operations write a new object (or an engine service) to their
// out-parameter and return 0, or a negative code with a null out-parameter;
// the caller gives the object back with the matching Release. Get operations
// return an object the manager keeps. A slot an implementation does not
// provide answers -4 (Produce) or null (Get).
#pragma once
#include "ApiCallLogger.h"
#include "ApiList.h"
#include "ApiString.h"
#include "OpenGLContext.h"
#include "ProgressListener.h"
#include "TimerService.h"

// Both mapping types are declared outside tq7Api because the getters at slots 31 and 32 return
// pointers to the global types. Declared inside the namespace, the same names would be different,
// unrelated types.
class TLandmarkToPoiCategoryMapping;
class TTarselToPoiCategoryMapping;

namespace tq7Api {

// Repeating the declaration is legal, and the parameter name need not match the one used
// elsewhere. A name is enough for signatures such as IList<ICoordinates>*, since a pointer to a
// specialisation does not need its definition.
template <typename I>
class IList;
// The names below stay incomplete here because the table passes them by pointer or reference. A
// client includes the header that defines an interface before calling into the object it got.
// Deleting through a pointer to an incomplete type is undefined behaviour, so objects go back
// through Release instead.
class IAddressInfo;
class IAddressSearchService;
class IAdminArea;
class IAlarmService;
class ICircleGeographicArea;
class ICommonSettings;
class ICompassService;
class IContactInfo;
class IContentManager;
class ICoordinates;
class IDataBuffer;
class IDmSmsTest;
class IExternalThreadSupport;
class IGuidedAddressSearch;
class IIconBase;
class IIconDatabase;
class IISOCode;
class IInstalledMapsListener;
class ILandmark;
class ILandmarkCategory;
class ILandmarkExport;
class ILandmarkStoreManager;
class ILanguage;
class IMapDetails;
class IMapDownloaderService;
class IMapService;
class IMapServiceListener;
class IMarkerWrapper;
class INavigationService;
class IOnlineMarkerOverlays;
class IParameters;
class IPath;
class IPolygonGeographicArea;
class IPositionService;
class IPositionSource;
class IPositionSourceStream;
class IPositionStream;
class IQualifiedCoordinates;
class IRecentLandmarks;
class IRectangleGeographicArea;
class IRenderingUtils;
class IRoute;
class IRouteInstruction;
class IRoutePreferences;
class IRouteSegment;
class IRoutesFolder;
class IRoutesUtils;
class IRoutingService;
class ISatelliteInfo;
class ISearchPreferences;
class ISearchService;
class ISettingsService;
class ISimulationService;
class ISoundPlayer;
class ISoundPlayingService;
class ISoundPreferences;
class ITextFilter;
class ITime;
class ITrackingService;

// Text forms of distances, durations, coordinates and phone numbers.
class IStringFormatter {
 public:
  virtual ~IStringFormatter() {}
  // Neither this nor the duration form can report a failure; they have no result. The coordinate
  // and phone number forms return bool, so their text is to be used after true.
  virtual void FormatDistance(IString& out, double metres) = 0;
  virtual void FormatDuration(IString& out, unsigned seconds) = 0;
  // False (out untouched) outside the open range of the value.
  virtual bool FormatLatitude(IString& out, double degrees, int form) = 0;
  virtual bool FormatLongitude(IString& out, double degrees, int form) = 0;
  // The signature carries no axis, so unlike the latitude and longitude forms the caller cannot
  // say here which of the two the degrees belong to.
  virtual bool FormatCoordinate(IString& out, double degrees, int form) = 0;
  virtual bool FormatPhoneNumber(IString& out, const IString& number, bool international) = 0;
};

// The OpenGL requirements the host is asked to meet.
class IOpenGLRequirements {
 public:
  // One record carries both directions: what is asked for, and the host's answer. The host reads
  // the records from the list and answers by identifier, so the identifier has to be unique within
  // the list for the answer to reach the right record. CopyFrom is pure, so the list holds objects
  // of a derived class, and copying goes through the virtual call.
  class TRequirement {
   public:
    virtual ~TRequirement() {}
    virtual void CopyFrom(const TRequirement& other) = 0;
    int identifier = 0;
    int value1 = 0, value2 = 0, value3 = 0;
    bool requested = false;
    // The answer half of the record; these two fields correspond to the last two parameters of
    // SetOpenGLRequirementResult.
    bool granted = false;
    // Starts at -1 rather than 0, so a record nobody has answered can be told from one answered
    // with the value 0.
    int grantedValue = -1;
  };
  virtual ~IOpenGLRequirements() {}
  // The manager offers this operation and the next one directly as well, at slots 148 and 149;
  // slot 2 returns this interface.
  virtual IList<TRequirement>* GetOpenGLRequirementsList() = 0;
  // False when no requirement has the identifier.
  virtual bool SetOpenGLRequirementResult(int identifier, bool granted, int value) = 0;
};

// The engine's version: major, minor, build and revision, then the build tag.
struct TVersion {
  // Each part is one byte and holds 0 to 255; storing 300 would leave 44. Convert the parts to int
  // before writing them to a C++ stream, which would otherwise print them as characters.
  unsigned char major = 0, minor = 0, build = 0, revision = 0;
  // Room for 31 characters and the terminating zero. The initialiser clears the whole array, so an
  // unfilled tag reads as an empty string.
  char tag[32] = {};
};

// No operation is pure, so an implementation overrides just the slots it provides and inherits a
// refusal for the rest. When starting the engine, pass the save policy as an enumerator: a plain
// int converts to bool but not to the enum, so the number 2 would select the bool overload, become
// true and mean policy 1 instead of 2. An implementation that declares one Produce or Release
// hides the inherited overloads of that name in its own scope; calls through this interface still
// see them all.
class IServicesManager {
 public:
  // 0 phone memory only; 1 memory card only; 2 phone memory first; 3 memory
  // card first.
  enum TDataSavePolicy { EPhoneOnly = 0, ECardOnly = 1, EPhoneFirst = 2, ECardFirst = 3 };

  // Starts the engine: 0 or a negative engine error code. With async the
  // engine starts on a thread of its own and the listener hears of it on the
  // thread that ticks the timer service.
  static int CreateServicesManager(int appId, ITimerService* timer, IProgressListener* listener, bool async,
                                   bool useHardware, unsigned int appVariant, const IString* phoneDataPath,
                                   const IString* mmcDataPath, TDataSavePolicy savePolicy, const IString* imei,
                                   IApiCallLogger* logger);
  // The same with false for policy 0 and true for policy 1.
  static int CreateServicesManager(int appId, ITimerService* timer, IProgressListener* listener, bool async,
                                   bool useHardware, unsigned int appVariant, const IString* phoneDataPath,
                                   const IString* mmcDataPath, bool savePolicy, const IString* imei,
                                   IApiCallLogger* logger);
  // The current services manager or null; on the main thread during an
  // asynchronous start: null until ready (wait false), or after waiting for
  // the start's end (wait true).
  static IServicesManager* ServicesManager(bool wait);
  // The platform's shutdown result; 0 when there was nothing to release.
  static int ReleaseServicesManager();
  // The GL context of the host's drawing surface that the engine's GL
  // renderer starts on; given before CreateServicesManager (null: none).
  static void SetHostGLContext(IOpenGLContext* context);
  // Static like its setter, so it works before a manager exists and uses no table slot.
  static IOpenGLContext* GetHostGLContext();

  // The numbers at the line ends are positions in the virtual table, where the destructor takes
  // two entries, as in the Itanium C++ ABI. Clients built separately call by position, so
  // inserting, removing or reordering a virtual operation shifts all later ones and makes such
  // clients call the wrong function.
  virtual ~IServicesManager() {}                                                                  // 0, 1
  virtual IOpenGLRequirements* GetOpenGLRequirements() { return nullptr; }                         // 2
  // The base answers false and changes nothing, so a caller can take false as "not suspended or
  // resumed".
  virtual bool Suspend(bool) { return false; }                                                     // 3
  virtual void SetAutoUpdate(bool) {}                                                              // 4
  virtual void SetInstalledMapsListener(IInstalledMapsListener*) {}                                // 5
  // The type of the caller's pointer variable selects the overload. A reference to a pointer binds
  // to that exact pointer type, so the variable must be declared as IMapService*, not as a base or
  // derived type. Its old value is overwritten even on refusal, so release an object it still
  // holds before calling again.
  virtual int Produce(IMapService*& out, IMapServiceListener*) { return Unsupported(out); }        // 6
  // The base Release operations do nothing. An implementation that overrides a Produce must
  // override the matching Release too, or the objects it makes are never freed. A bare nullptr
  // argument does not compile, because it fits many overloads equally well.
  virtual void Release(IMapService*) {}                                                            // 7
  virtual int Produce(ISearchService*& out) { return Unsupported(out); }                           // 8
  virtual void Release(ISearchService*) {}                                                         // 9
  // The table has no Release overload for this service or for the guided search below; both
  // interfaces declare a Release() of their own.
  virtual int Produce(IAddressSearchService*& out) { return Unsupported(out); }                    // 10
  virtual int Produce(IGuidedAddressSearch*& out) { return Unsupported(out); }                     // 11
  // Here and for the simulation service the base answers -14, not -4. Test for a nonzero result
  // rather than for -4 alone, or this refusal is missed and the null pointer gets used.
  virtual int Produce(INavigationService*& out) { return NotStarted(out); }                        // 12
  virtual void Release(INavigationService*) {}                                                     // 13
  virtual int Produce(ISimulationService*& out) { return NotStarted(out); }                        // 14
  virtual void Release(ISimulationService*) {}                                                     // 15
  virtual int Produce(IRoutingService*& out) { return Unsupported(out); }                          // 16
  virtual void Release(IRoutingService*) {}                                                        // 17
  virtual int Produce(IPositionService*& out, IPositionSource*) { return Unsupported(out); }       // 18
  virtual void Release(IPositionService*) {}                                                       // 19
  // This type, too, has no Release overload in the table.
  virtual int Produce(ITrackingService*& out) { return Unsupported(out); }                         // 20
  // The getters from here to slot 33 answer null in the base, so check each result before use. The
  // table has no Release overload for the types they return, and clients must not delete the
  // objects.
  virtual IContentManager* GetContentManager() { return nullptr; }                                 // 21
  virtual ILandmarkExport* GetLandmarkExport() { return nullptr; }                                 // 22
  virtual ILandmarkStoreManager* GetLandmarkStoreManager() { return nullptr; }                     // 23
  virtual IOnlineMarkerOverlays* GetOnlineMarkerOverlays() { return nullptr; }                     // 24
  virtual ICommonSettings* GetCommonSettings() { return nullptr; }                                 // 25
  virtual IIconDatabase* GetIconDatabase() { return nullptr; }                                     // 26
  virtual IRoutesUtils* GetRoutesUtils() { return nullptr; }                                       // 27
  virtual ICompassService* GetCompassService() { return nullptr; }                                 // 28
  virtual IDmSmsTest* GetDmSmsTest() { return nullptr; }                                           // 29
  virtual IMapDetails* GetMapDetails() { return nullptr; }                                         // 30
  virtual TLandmarkToPoiCategoryMapping* GetLandmarkToPoiCategoryMapping() { return nullptr; }     // 31
  virtual TTarselToPoiCategoryMapping* GetTarselToPoiCategoryMapping() { return nullptr; }         // 32
  // The formatter's six operations also exist on the manager itself, at slots 142 to 147. Nothing
  // in the base links the two sets, so an implementation that overrides one set still has the
  // defaults in the other.
  virtual IStringFormatter* GetStringFormatter() { return nullptr; }                               // 33
  // Untyped, so the caller's cast is not checked by the compiler; the same holds for GetFeature.
  // Test for null first.
  virtual void* GetReserved() { return nullptr; }                                                  // 34
  virtual IRenderingUtils* GetRenderingUtils() { return nullptr; }                                 // 35
  virtual const char* GetVersion(TVersion&) { return ""; }                                         // 36
  virtual void* GetFeature(int) { return nullptr; }                                                // 37
  // From here to slot 85 the operations come in pairs, an even slot producing a type and the next
  // odd slot releasing it. The order of the pairs is part of the table's layout.
  virtual int Produce(IAddressInfo*& out) { return Unsupported(out); }                             // 38
  virtual void Release(IAddressInfo*) {}                                                           // 39
  virtual int Produce(ICoordinates*& out) { return Unsupported(out); }                             // 40
  virtual void Release(ICoordinates*) {}                                                           // 41
  virtual int Produce(IQualifiedCoordinates*& out) { return Unsupported(out); }                    // 42
  // The pointer's declared type, not the object behind it, decides at compile time which Release
  // runs. Hand an object back through the same pointer type it was produced with; after a
  // conversion to a base interface the call would land in a different slot.
  virtual void Release(IQualifiedCoordinates*) {}                                                  // 43
  virtual int Produce(ISatelliteInfo*& out) { return Unsupported(out); }                           // 44
  virtual void Release(ISatelliteInfo*) {}                                                         // 45
  // A list type and its element type are unrelated for overload resolution, so lists have slots of
  // their own.
  virtual int Produce(IList<ISatelliteInfo>*& out) { return Unsupported(out); }                    // 46
  virtual void Release(IList<ISatelliteInfo>*) {}                                                  // 47
  virtual int Produce(ITime*& out) { return Unsupported(out); }                                    // 48
  virtual void Release(ITime*) {}                                                                  // 49
  // Text operations write into a string the caller already has. A typical sequence is to produce a
  // string, check for 0, pass *text to FormatDistance with 1500.0, read it, then release it.
  // Skipping the check would dereference null after a refusal.
  virtual int Produce(IString*& out) { return Unsupported(out); }                                  // 50
  virtual void Release(IString*) {}                                                                // 51
  virtual int Produce(ILandmark*& out) { return Unsupported(out); }                                // 52
  virtual void Release(ILandmark*) {}                                                              // 53
  virtual int Produce(ILandmarkCategory*& out) { return Unsupported(out); }                        // 54
  virtual void Release(ILandmarkCategory*) {}                                                      // 55
  virtual int Produce(IList<ILandmarkCategory>*& out) { return Unsupported(out); }                 // 56
  virtual void Release(IList<ILandmarkCategory>*) {}                                               // 57
  virtual int Produce(IList<ILandmark>*& out) { return Unsupported(out); }                         // 58
  virtual void Release(IList<ILandmark>*) {}                                                       // 59
  virtual int Produce(IContactInfo*& out) { return Unsupported(out); }                             // 60
  virtual void Release(IContactInfo*) {}                                                           // 61
  virtual int Produce(IList<IRoute>*& out) { return Unsupported(out); }                            // 62
  virtual void Release(IList<IRoute>*) {}                                                          // 63
  virtual int Produce(IRoute*& out) { return Unsupported(out); }                                   // 64
  virtual void Release(IRoute*) {}                                                                 // 65
  // SetAreas and GetAreas of this object take the list type of slot 111. GetAreas fills the list
  // with copies, so the list and the preferences are released separately.
  virtual int Produce(IRoutePreferences*& out) { return Unsupported(out); }                        // 66
  virtual void Release(IRoutePreferences*) {}                                                      // 67
  virtual int Produce(ICircleGeographicArea*& out) { return Unsupported(out); }                    // 68
  virtual void Release(ICircleGeographicArea*) {}                                                  // 69
  virtual int Produce(IPolygonGeographicArea*& out) { return Unsupported(out); }                   // 70
  virtual void Release(IPolygonGeographicArea*) {}                                                 // 71
  virtual int Produce(IRectangleGeographicArea*& out) { return Unsupported(out); }                 // 72
  virtual void Release(IRectangleGeographicArea*) {}                                               // 73
  virtual int Produce(IList<IRouteSegment>*& out) { return Unsupported(out); }                     // 74
  virtual void Release(IList<IRouteSegment>*) {}                                                   // 75
  virtual int Produce(IRouteSegment*& out) { return Unsupported(out); }                            // 76
  virtual void Release(IRouteSegment*) {}                                                          // 77
  virtual int Produce(IList<IRouteInstruction>*& out) { return Unsupported(out); }                 // 78
  virtual void Release(IList<IRouteInstruction>*) {}                                               // 79
  virtual int Produce(IRouteInstruction*& out) { return Unsupported(out); }                        // 80
  virtual void Release(IRouteInstruction*) {}                                                      // 81
  virtual int Produce(IList<IString>*& out) { return Unsupported(out); }                           // 82
  virtual void Release(IList<IString>*) {}                                                         // 83
  virtual int Produce(IList<ICoordinates>*& out) { return Unsupported(out); }                      // 84
  virtual void Release(IList<ICoordinates>*) {}                                                    // 85
  // The types produced by slots 86 to 89 have no Release overload in this table. The two path
  // forms differ in argument count, so a null second argument is not ambiguous.
  virtual int Produce(IPath*& out, IList<ICoordinates>*, IList<ICoordinates>*) { return Unsupported(out); }  // 86
  virtual int Produce(IPath*& out, IPositionStream*) { return Unsupported(out); }                  // 87
  // The position stream comes from the next slot, so the calls run in the opposite order to the
  // table: produce the stream from its string first, check the result, then pass it here or to
  // slot 87.
  virtual int Produce(IPositionSourceStream*& out, IPositionStream*) { return Unsupported(out); }  // 88
  virtual int Produce(IPositionStream*& out, const IString&) { return Unsupported(out); }          // 89
  // Used by the searches of ISearchService and IAddressSearchService. The guided address search
  // takes no such argument; it is set up through its own GetPreferences().
  virtual int Produce(ISearchPreferences*& out) { return Unsupported(out); }                       // 90
  virtual void Release(ISearchPreferences*) {}                                                     // 91
  // The string is a pointer here, so a caller can pass null, which the operations taking const
  // IString& do not allow.
  virtual int Produce(ISettingsService*& out, const IString*) { return Unsupported(out); }         // 92
  virtual void Release(ISettingsService*) {}                                                       // 93
  virtual int Produce(ISoundPlayingService*& out) { return Unsupported(out); }                     // 94
  virtual void Release(ISoundPlayingService*) {}                                                   // 95
  virtual int Produce(ISoundPlayer*& out, int) { return Unsupported(out); }                        // 96
  virtual void Release(ISoundPlayer*) {}                                                           // 97
  virtual int Produce(ISoundPreferences*& out) { return Unsupported(out); }                        // 98
  virtual void Release(ISoundPreferences*) {}                                                      // 99
  virtual int Produce(IIconBase*& out) { return Unsupported(out); }                                // 100
  // Two ways to make an icon share the single Release that follows, so from here on even and odd
  // slots no longer tell Produce from Release.
  virtual int Produce(IIconBase*& out, const IString&) { return Unsupported(out); }                // 101
  virtual void Release(IIconBase*) {}                                                              // 102
  virtual int Produce(IAlarmService*& out) { return Unsupported(out); }                            // 103
  virtual void Release(IAlarmService*) {}                                                          // 104
  virtual int Produce(IMapDownloaderService*& out) { return Unsupported(out); }                    // 105
  virtual void Release(IMapDownloaderService*) {}                                                  // 106
  virtual int Produce(IList<ICircleGeographicArea>*& out) { return Unsupported(out); }             // 107
  virtual void Release(IList<ICircleGeographicArea>*) {}                                           // 108
  virtual int Produce(IList<IPolygonGeographicArea>*& out) { return Unsupported(out); }            // 109
  virtual void Release(IList<IPolygonGeographicArea>*) {}                                          // 110
  virtual int Produce(IList<IRectangleGeographicArea>*& out) { return Unsupported(out); }          // 111
  virtual void Release(IList<IRectangleGeographicArea>*) {}                                        // 112
  virtual int Produce(ITextFilter*& out) { return Unsupported(out); }                              // 113
  virtual void Release(ITextFilter*) {}                                                            // 114
  // The base drops the value: after SetClientValue(7), GetClientValue still answers 0. An
  // implementation has to override both.
  virtual void SetClientValue(int) {}                                                              // 115
  virtual int GetClientValue() { return 0; }                                                       // 116
  virtual int Produce(IISOCode*& out) { return Unsupported(out); }                                 // 117
  virtual void Release(IISOCode*) {}                                                               // 118
  virtual int Produce(ILanguage*& out) { return Unsupported(out); }                                // 119
  virtual void Release(ILanguage*) {}                                                              // 120
  virtual int Produce(IList<ILanguage>*& out) { return Unsupported(out); }                         // 121
  virtual void Release(IList<ILanguage>*) {}                                                       // 122
  // Success does not prove that there are trips to read: the folder's GetCount can still answer
  // -1. The objects its getters return remain the folder's own, and as const pointers they do not
  // fit the Release overloads.
  virtual int Produce(IRoutesFolder*& out, const IString&, bool) { return Unsupported(out); }      // 123
  virtual void Release(IRoutesFolder*) {}                                                          // 124
  virtual int Produce(IRecentLandmarks*& out, const IString&) { return Unsupported(out); }         // 125
  virtual void Release(IRecentLandmarks*) {}                                                       // 126
  // Has no out-parameter, so it returns the refusal code directly. It must stay, because it holds
  // position 127 and keeps the slots after it in place.
  virtual int ProduceReserved() { return -4; }                                                     // 127
  virtual int Produce(IAdminArea*& out) { return Unsupported(out); }                               // 128
  virtual void Release(IAdminArea*) {}                                                             // 129
  // Makes the same type as slot 128 but from a code; both results go back through slot 129.
  virtual int Produce(IAdminArea*& out, const IISOCode&) { return Unsupported(out); }              // 130
  virtual int Produce(IList<IAdminArea>*& out) { return Unsupported(out); }                        // 131
  virtual void Release(IList<IAdminArea>*) {}                                                      // 132
  // The elements are plain numbers, not interface objects. GetAvailableLevels of the guided
  // address search returns this same list type.
  virtual int Produce(IList<int>*& out) { return Unsupported(out); }                               // 133
  virtual void Release(IList<int>*) {}                                                             // 134
  virtual int Produce(IDataBuffer*& out) { return Unsupported(out); }                              // 135
  virtual void Release(IDataBuffer*) {}                                                            // 136
  // Neither this type nor IParameters in the next slot has a Release overload in the table.
  virtual int Produce(IExternalThreadSupport*& out) { return Unsupported(out); }                   // 137
  virtual int Produce(IParameters*& out) { return Unsupported(out); }                              // 138
  virtual int Produce(IList<IMarkerWrapper>*& out) { return Unsupported(out); }                    // 139
  virtual void Release(IList<IMarkerWrapper>*) {}                                                  // 140
  virtual void OnTimer() {}                                                                        // 141
  // The base leaves the string unchanged and, like FormatDuration, gives no sign of it. A string
  // used before would keep its old text, so clear it first if that matters.
  virtual void FormatDistance(IString&, double) {}                                                 // 142
  virtual void FormatDuration(IString&, unsigned) {}                                               // 143
  // False from the base looks the same as false for a value out of range, so the result alone does
  // not tell a caller why there is no text.
  virtual bool FormatLatitude(IString&, double, int) { return false; }                             // 144
  virtual bool FormatLongitude(IString&, double, int) { return false; }                            // 145
  virtual bool FormatCoordinate(IString&, double, int) { return false; }                           // 146
  virtual bool FormatPhoneNumber(IString&, const IString&, bool) { return false; }                 // 147
  virtual IList<IOpenGLRequirements::TRequirement>* GetOpenGLRequirementsList() { return nullptr; }  // 148
  // The base answers false, which is also the answer for an unknown identifier.
  virtual bool SetOpenGLRequirementResult(int, bool, int) { return false; }                        // 149

 protected:
  // Shared refusal for Produce slots. T is deduced from the caller's pointer and may be
  // incomplete, since just the pointer is assigned. Being protected, it can also serve the
  // refusals of an implementation.
  template <typename T>
  static int Unsupported(T*& out) {
    // Clearing the pointer gives a caller that ignores the code null instead of an uninitialised
    // or stale address.
    out = nullptr;
    return -4;
  }
  // Works like Unsupported but with a code of its own. The value -14 is not unique to it:
  // IRoutesUtils::LoadTrip uses it for a list that cannot be made, so interpret a code together
  // with the call that returned it.
  template <typename T>
  static int NotStarted(T*& out) {
    out = nullptr;
    return -14;
  }
};

}  // namespace tq7Api
