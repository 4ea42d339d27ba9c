// The online local search (see ZembraLocalSearch.h).
#include "Engine/ZembraSearch/ZembraLocalSearch.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Icon/IconHandles.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {
const double kInvalid = 2147483647.0;
enum : uint32 { kIcon = 6005 };
enum : uint32 { kStreetField = 5, kCityField = 9, kCountryField = 13 };

bool ValidDegrees(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}
}  // namespace

namespace zls_parser {

int CZlsParser::OnKeyValue(const char* key, const char* value) { return OnField(key, value) ? 1 : 0; }

bool CZlsParser::OnField(const char* key, const char* value) {
  if (std::strcmp(key, "lat") == 0) {
    m_lat = TQ7StrToDouble(value);
    return true;
  }
  if (std::strcmp(key, "lng") == 0) {
    m_lon = TQ7StrToDouble(value);
    return true;
  }
  const bool title = std::strcmp(key, "title") == 0;
  const uint32 field = title                                    ? 0
                       : std::strcmp(key, "street_address") == 0 ? uint32(kStreetField)
                       : std::strcmp(key, "city") == 0           ? uint32(kCityField)
                       : std::strcmp(key, "country") == 0        ? uint32(kCountryField)
                                                                 : 0;
  if (!title && !field) return true;
  CJSRLandmark* landmark = Landmark();
  if (!landmark) return true;  // no memory for the record: it is dropped
  // One text decoded from UTF-8 per field, into storage kept from field to
  // field; the landmark copies it.
  m_text.AssignUtf8(value, int32(std::strlen(value)));
  if (title) landmark->SetName(m_text);
  else landmark->GetAddressInfo().SetField(field, m_text);
  return true;
}

CJSRLandmark* CZlsParser::Landmark() {
  if (!m_landmark) m_landmark = new CJSRLandmark();
  return m_landmark;
}

int CZlsParser::OnRecordEnd() {
  const bool kept = ValidDegrees(m_lat, m_lon);
  CJSRLandmark* landmark = kept ? Landmark() : m_landmark;
  if (kept && landmark) {
    tq7ApiImpl::TQualifiedCoordinates c;
    c.Assign(landmark->GetQualifiedCoordinates());
    c.GetCoordinates().SetLatitude(m_lat);
    c.GetCoordinates().SetLongitude(m_lon);
    landmark->SetQualifiedCoordinates(c);
    landmark->SetIcon(tq7Api::IconImpl(kIcon));
    // The list deletes the landmark when it cannot hold it (the record is
    // dropped, as a failed copy into the list dropped it).
    m_landmark = nullptr;
    m_results->Adopt(landmark);
  } else if (landmark) {
    landmark->Clear();
  }
  m_lat = m_lon = kInvalid;
  return 1;
}

}  // namespace zls_parser

CZembraLocalSearch::CZembraLocalSearch() {}

CZembraLocalSearch::~CZembraLocalSearch() {
  TQ7_ASSERT_TEXT(!m_inProgress, "!m_bSearchInProgress");
  Cancel(12);
  delete m_http;
  delete m_results;
}

void CZembraLocalSearch::SetPosition(int32 x, int32 y) {
  m_lat = y / 100000.0;
  m_lon = x / 100000.0;
}

void CZembraLocalSearch::EncodeQuery(const wchar* text, tq7PAString& out) {
  out.Assign("");
  if (!text || !*text) return;
  const uint32 units = TQ7StrLen(text);
  std::vector<char> utf8(units * 3 + 4, 0);
  const int32 n = TQ7WideToUTF8Sized(text, int32(units), utf8.data(), uint32(utf8.size()));
  static const char kHex[] = "0123456789ABCDEF";
  for (int32 i = 0; i < n; ++i) {
    const uint8 c = uint8(utf8[size_t(i)]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out.AppendChar(char(c));
    } else {
      out.AppendChar('%');
      out.AppendChar(kHex[c >> 4]);
      out.AppendChar(kHex[c & 15]);
    }
  }
}

void CZembraLocalSearch::FormatDegrees(double value, tq7PAString& out) {
  // six decimals, rounded half away from zero, '.' as the separator
  const bool negative = value < 0;
  const uint64 micro = uint64(std::floor(std::fabs(value) * 1e6 + 0.5));
  char text[48];
  std::snprintf(text, sizeof text, "%s%llu.%06llu", negative && micro ? "-" : "",
                static_cast<unsigned long long>(micro / 1000000), static_cast<unsigned long long>(micro % 1000000));
  out.Assign(text);
}

bool CZembraLocalSearch::BuildUrl() {
  if (m_endpoint.IsEmpty()) {
    m_error = 12;
    return false;
  }
  if (m_language.IsEmpty()) {
    m_error = 13;
    return false;
  }
  tq7PAString q;
  EncodeQuery(m_query.GetString(), q);
  char head[256];
  std::snprintf(head, sizeof head, "/zls/get.php?ver=1&format=m2&devid=%s&app_var=%u&q=",
                tq7PSystem::GetFixedIdentifier(), unsigned(tq7Platform::GetAppVariant()));
  m_url.Assign("http://");
  m_url.Append(m_endpoint.GetString());
  m_url.Append(head);
  m_url.Append(q.GetString());
  char tail[64];
  std::snprintf(tail, sizeof tail, "&radius=%d&max_res=%d", int(m_radius), int(m_maxResults));
  m_url.Append(tail);
  if (ValidDegrees(m_lat, m_lon)) {
    tq7PAString lat, lon;
    FormatDegrees(m_lat, lat);
    FormatDegrees(m_lon, lon);
    m_url.Append("&pos=");
    m_url.Append(lat.GetString());
    m_url.Append(",");
    m_url.Append(lon.GetString());
  }
  m_url.Append("&lang=");
  m_url.Append(m_language.GetString());
  return true;
}

int32 CZembraLocalSearch::SearchAround(const vec2i* position, ILandmarkSearchListener* listener, const wchar* text) {
  // preparation
  TQ7_ASSERT_TEXT(!m_inProgress, "!m_bSearchInProgress");
  TQ7_ASSERT_TEXT(listener != nullptr, "aProgress != NULL");
  {
    tq7PAutoLock lock(m_lock);  // the worker of a running search writes it
    TQ7_ASSERT_TEXT(m_status == ESearchIdle, "m_nSearchStatus == ESearchIdle");
  }
  ILandmarkSearchListener* told = listener;
  bool ready = false;
  if (!listener || m_inProgress) {
    if (m_inProgress) told = m_listener;  // the running search ends too
    m_error = 12;
  } else {
    if (position) SetPosition(position->x, position->y);
    m_query.Assign(text ? text : u"");
    m_error = 0;
    m_hint = 19;
    m_requestError = 0;
    m_httpStatus = 0;
    m_tooLarge = false;
    m_listener = listener;
    if (m_results) m_results->Clear();
    else m_results = new TResults();
    if (!m_http) m_http = new HttpEngine();
    if (!m_results || !m_http) m_error = 13;
    ready = m_results && m_http;
  }
  // the request
  if (ready) {
    TQ7_ASSERT_TEXT(m_http != nullptr, "m_pHttpEngine != NULL");
    TQ7_ASSERT_TEXT(m_listener != nullptr, "m_pListener != NULL");
    TQ7_ASSERT_TEXT(m_results != nullptr, "m_pResultSet != NULL");
    ready = BuildUrl();
    if (ready) {
      {
        // started before the transfer: the worker may report its end at once
        tq7PAutoLock lock(m_lock);
        m_reply.Assign("");
        m_status = ERequestStarted;
      }
      if (m_http->Get(m_url, this, 0) != 0) {
        m_error = 12;
        ready = false;
      }
    }
    if (ready) {
      m_inProgress = true;
      Start(kPollMs, 0, 0);
      return 0;
    }
  }
  Finish(told);
  return -1;
}

void CZembraLocalSearch::Finish(ILandmarkSearchListener* listener) {
  if (m_inProgress) Stop();
  m_inProgress = false;
  {
    tq7PAutoLock lock(m_lock);
    m_status = ESearchIdle;
  }
  delete m_http;  // ends a transfer still running
  m_http = nullptr;
  if (listener) listener->OnDatasetFinished(kDatasetType);
}

void CZembraLocalSearch::Cancel(int32 error) {
  if (!m_inProgress) return;
  if (m_http) m_http->Cancel(1, HTTP_CANCELLED);
  m_error = error;
  Finish(m_listener);
}

void CZembraLocalSearch::HeaderRecieved(const HttpEngineHeader& header) {
  tq7PAutoLock lock(m_lock);
  m_reply.Assign("");
  m_httpStatus = header.GetStatus();
  m_status = EHeaderReceived;
}

int CZembraLocalSearch::DataReceived(const void* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  if (size > kMaxReply - m_reply.GetLength()) {
    m_tooLarge = true;  // the reply is collected whole: a bound on it
    return -1;
  }
  m_reply.AppendN(static_cast<const char*>(data), size);
  m_status = EReceivingData;
  return 0;
}

void CZembraLocalSearch::HttRequestCompleted(int result) {
  tq7PAutoLock lock(m_lock);
  m_status = ERequestFinished;
  m_requestError = result;
}

bool CZembraLocalSearch::ParseReply() {
  TQ7_ASSERT_TEXT(m_status == ERequestFinished, "m_nSearchStatus == ERequestFinished");
  TQ7_ASSERT_TEXT(m_requestError == 0, "m_nRequestError == tq7Api::KNoError");
  // the reader cuts a writable, terminated copy
  const uint32 length = m_reply.GetLength();  // measured once: a length is a walk to the terminator
  std::vector<char> text(length + 1, 0);
  if (length) std::memcpy(text.data(), m_reply.GetString(), length);
  zls_parser::CZlsParser parser(m_results);
  if (!ParseM1(text.data(), '\n', '\t', parser)) {
    m_results->Clear();
    return false;
  }
  return true;
}

void CZembraLocalSearch::OnTimer() {
  tq7PEmulTimer::OnTimer();
  TQ7_ASSERT_TEXT(m_inProgress, "m_bSearchInProgress");
  TQ7_ASSERT_TEXT(m_http != nullptr, "m_pHttpEngine != NULL");
  {
    tq7PAutoLock lock(m_lock);
    if (m_status != ERequestFinished) return;
    switch (m_requestError) {
      case 0:
        // only a whole reply of status 200 holds records
        m_error = m_tooLarge || m_httpStatus != 200 || !ParseReply() ? 12 : 0;
        m_hint = 19;
        break;
      case -14: m_error = 13; break;
      case -29: m_error = 14; break;
      case -32: case -31: case -30: case -27: case -26: case -24: case -23: case -9: case -6: m_error = 17; break;
      default: m_error = 12; break;
    }
    if (m_tooLarge) m_error = 12;
  }
  Finish(m_listener);
}
