// The online local search: one plain HTTP GET of the local-search service
// ("/zls/get.php") for a free text near a position, its reply of records
// (UTF-8 lines "name\tvalue", an empty line after each record) turned into
// landmarks. A search dataset among others: the search run sets radius,
// maximum results and position, starts it, and is told through its
// listener, with dataset type 8, when it has finished (every failure too).
//
// The transfer runs on the HTTP engine's worker, which hands the reply in
// under the search's lock; a 250 ms timer on the engine thread notices the
// end of the transfer, parses the reply and tells the listener.
//
// The reply is kept whole in memory up to kMaxReply bytes (more ends the
// search with error 12), and only an HTTP status of 200 counts as a reply:
// any other status ends the search with error 12 (the HTTP engine reports
// every status as a completed transfer).
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Engine/UI/ParseM1.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/ThreadSync.h"
#include "Platform/Timers.h"

namespace zls_parser {

// Reply records into landmarks of a list: "lat", "lng" (decimal degrees),
// "title" (the name), "street_address", "city" and "country" (address
// fields 5, 9 and 13); other names are ignored. A record is kept, with the
// icon 6005, when its coordinates are valid.
//
// A record is read into a landmark of its own, which the list takes over
// when the record is kept (a copy of every field of a landmark into a new
// one cost more than the rest of the reading); a dropped record's landmark
// is cleared and read into again.
class CZlsParser : public IParseM1Observer {
 public:
  explicit CZlsParser(tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>* results) : m_results(results) {}
  ~CZlsParser() override { delete m_landmark; }
  int OnRecordEnd() override;
  int OnKeyValue(const char* key, const char* value) override;
  // One field of a record: the fields of a result are kept; always true.
  bool OnField(const char* name, const char* value);

 private:
  // The landmark of the record being read (made at its first field).
  CJSRLandmark* Landmark();

  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>* m_results;
  CJSRLandmark* m_landmark = nullptr;
  tq7ApiImpl::TStringImpl m_text;
  double m_lat = 2147483647.0, m_lon = 2147483647.0;
};

}  // namespace zls_parser

class CZembraLocalSearch : public HttpEngineObserver, public tq7PThreadSafe, public tq7PEmulTimer {
 public:
  enum : int32 { kDatasetType = 8, kDefaultRadius = 100, kDefaultMaxResults = 40, kPollMs = 250 };
  enum : uint32 { kMaxReply = 1u << 20 };
  enum EStatus : int32 { ESearchIdle, ERequestStarted, EHeaderReceived, EReceivingData, ERequestFinished };
  typedef tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> TResults;

  CZembraLocalSearch();
  ~CZembraLocalSearch() override;

  // The service's host (and port), e.g. "127.0.0.1:8080"; the user's
  // interface language as its ISO code text ("eng"). Both are empty until
  // set, and a search does not start without them (errors 12 and 13).
  void SetEndpoint(const char* host) { m_endpoint = host ? host : ""; }
  void SetLanguage(const char* iso) { m_language = iso ? iso : ""; }

  // The search-dataset face.
  int32 GetDatasetType() const { return kDatasetType; }
  // The landmarks of the last search (null before the first).
  TResults* GetResultSet() { return m_results; }
  void SetRadius(int32 radius) { m_radius = radius < 1 ? int32(kDefaultRadius) : radius; }
  int32 GetRadius() const { return m_radius; }
  void SetMaxResults(int32 count) { m_maxResults = count < 1 ? int32(kDefaultMaxResults) : count; }
  int32 GetMaxResults() const { return m_maxResults; }
  // x longitude, y latitude in units of 1e-5 degree.
  void SetPosition(int32 x, int32 y);
  int32 SetCategoryFilter() { return 1; }
  // Starts a search around a position (null: the stored one) for the text
  // (null: none); 0, or -1 when it did not start (the listener told).
  int32 SearchAround(const vec2i* position, ILandmarkSearchListener* listener, const wchar* text);
  int32 SearchByName(const wchar* text, ILandmarkSearchListener* listener) {
    return SearchAround(nullptr, listener, text);
  }
  // Stops a running search with the error; the listener is told once.
  void Cancel(int32 error);
  int32 SupportsSearchKind(int32 flags) const { return (flags & 0x800) ? 1 : 0; }
  int32 IsSearchFinished() const { return m_inProgress ? 0 : 1; }
  void ClearResults() {
    if (m_results) m_results->Clear();
  }
  int32 GetAlgError(int32& out) const { return out = m_error; }
  int32 GetAlgHint(int32& out) const { return out = m_hint; }
  // The request line of the last search ("GET" URL as sent).
  const tq7PAString& GetUrl() const { return m_url; }

  // HttpEngineObserver (the HTTP worker).
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }
  // The polling step (engine thread).
  void OnTimer() override;

  // The URL-encoding of the query: UTF-8, every byte but A-Z a-z 0-9 - . _ ~
  // as %XX (upper-case hexadecimal).
  static void EncodeQuery(const wchar* text, tq7PAString& out);
  // "%.6f" with '.' whatever the user's language.
  static void FormatDegrees(double value, tq7PAString& out);

 private:
  bool BuildUrl();
  bool ParseReply();
  // Ends the search: timer, flag, status, engine; the listener told.
  void Finish(ILandmarkSearchListener* listener);

  TResults* m_results = nullptr;
  bool m_inProgress = false;
  int32 m_radius = kDefaultRadius;
  int32 m_maxResults = kDefaultMaxResults;
  tq7PWString m_query;
  double m_lat = 2147483647.0, m_lon = 2147483647.0;
  ILandmarkSearchListener* m_listener = nullptr;
  int32 m_error = 0;
  int32 m_hint = 19;
  HttpEngine* m_http = nullptr;
  tq7PCriticalSection m_lock;
  int32 m_status = ESearchIdle;
  tq7PAString m_reply;
  int32 m_requestError = 0;
  int32 m_httpStatus = 0;
  bool m_tooLarge = false;
  tq7PAString m_endpoint, m_language, m_url;
};
