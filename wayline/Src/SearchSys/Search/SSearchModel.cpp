// What a keyword search asks: the request read into the engine's analysed query.
#include "Platform/Logger.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {
IMultiFileLocations* LocationsOf(CSSearchEngine* e) {
  return e->reader && e->reader->GetReader() ? e->reader->GetReader()->GetMultiFileLocations() : nullptr;
}
}  // namespace

bool CSSearchModel::Analyze() {
  CSSearchEngine& e = *m_pEngine;
  const CLocationEngine::TRequest& in = *e.request;
  e.locationMap = -1;
  e.country = -1;
  e.place = 0;
  e.placeKind = 0;
  e.maxGroup = 0;
  e.scope = 0;
  e.categoryFilter = nullptr;
  e.countryGiven = 0;
  const tq7PWString& text = in.text;
  const int32 p = text.FindString(u"<ISO>");
  if (p < 0) {
    e.query.Assign(text.GetString());
  } else {
    const int32 close = text.FindString(u"<\\ISO>", uint32(p));
    if (close != p + 8) {
      TQ7_LOG(TQ7_LOG_INFO, "Invalid input string");
      e.error = CSSearchEngine::eErrInvalid;
      return false;
    }
    tq7PWString code;
    code.AssignN(text.GetString() + p + 5, 3);
    IMultiFileLocations* locations = LocationsOf(&e);
    e.country = locations ? locations->GetCountryNumber(code) : -1;
    e.countryGiven = 1;
    e.query.AssignN(text.GetString(), uint32(p));
  }
  e.referenceX = in.worldPoint.x;
  e.referenceY = in.worldPoint.y;
  e.resultLimit = in.maxResults;
  switch (in.kind) {
    case 7:
      return AnalyzeAddressSearch();
    case 6:
      TQ7_LOG(TQ7_LOG_INFO, "Not supported - obsolete search type");
      e.error = CSSearchEngine::eErrInvalid;
      return false;
    case 0:
      return AnalyzeFTSearch();
    default:
      TQ7_LOG(TQ7_LOG_INFO, "Unrecognized search type");
      e.kind = CSSearchEngine::eKindNone;
      return false;
  }
}

bool CSSearchModel::AnalyzeFTSearch() {
  CSSearchEngine& e = *m_pEngine;
  const CLocationEngine::TRequest& in = *e.request;
  tq7PAString text(e.query);
  TQ7_LOG(TQ7_LOG_INFO, "Free text search started for string %s", text.GetString());
  e.kind = CSSearchEngine::eKindFreeText;
  e.resultMode = in.subOption == 1 ? 1 : 0;
  e.exact = (in.keywordOptions & 4) ? 1 : 0;
  if (in.objectTypeMask & 2) {
    e.scope |= 0x0004;
    e.categoryFilter = in.categoryBits;
    if (e.maxGroup < 9) e.maxGroup = 9;
    TQ7_LOG(TQ7_LOG_INFO, "Include POI-s with max group = %u", uint32(e.maxGroup));
  }
  if (in.objectTypeMask & 1) {
    e.scope |= 0x0001 | 0x0008 | 0x0002 | 0x0010;
    if (e.maxGroup < 7) e.maxGroup = 7;
    TQ7_LOG(TQ7_LOG_INFO, "Include addresses with max group = %u", uint32(e.maxGroup));
  }
  if (in.objectTypeMask & 8) {
    e.scope |= 0x0040;
    TQ7_LOG(TQ7_LOG_INFO, "Contact search desired");
  }
  e.query.TrimLeft();
  e.query.TrimRight();
  if (e.query.IsEmpty()) {
    TQ7_LOG(TQ7_LOG_INFO, "Invalid input");
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  }
  return true;
}

bool CSSearchModel::AnalyzeAddressSearch() {
  CSSearchEngine& e = *m_pEngine;
  tq7PAString text(e.query);
  TQ7_LOG(TQ7_LOG_INFO, "Address search started for string %s", text.GetString());
  e.kind = CSSearchEngine::eKindAddress;
  e.resultMode = 3;
  e.exact = 0;
  // The location engine's request carries no address step: its location
  // code is always "none".
  if (!e.countryGiven) {
    e.scope = 0x0100;
    TQ7_LOG(TQ7_LOG_INFO, "Searching for countries");
    return true;
  }
  // A tagged country is looked up in the map's country records, which the
  // map reader does not serve: no keyword search.
  e.scope = 0x0200 | 0x0020 | 0x0008 | 0x0001;
  if (e.maxGroup < 4) e.maxGroup = 4;
  return false;
}
