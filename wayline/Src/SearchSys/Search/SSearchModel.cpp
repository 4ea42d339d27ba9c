// What a keyword search asks: the request read into the engine's analysed query.
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {
// Reads the request and fills the engine's search fields: kind, scope, country, map, place, group
// limit and query text. Analyze resets these fields, cuts the country tag off the text and
// branches by request type into free text or address search. All methods share state through the
// engine and its request; the address branch also writes to the request's address words, which
// AdminFromIso matches against the map's country records. A false return means that there is
// nothing to search.
IMultiFileLocations* LocationsOf(CSSearchEngine* e) {
  return e->reader && e->reader->GetReader() ? e->reader->GetReader()->GetMultiFileLocations() : nullptr;
}
}  // namespace

bool CSSearchModel::Analyze() {
  CSSearchEngine& e = *m_pEngine;
  const CLocationEngine::TRequest& in = *e.request;
  // Reset first, because later steps build on these values: the free text branch ORs bits into
  // scope, and maxGroup is raised but not lowered. Leftovers of an earlier search would widen this
  // one.
  e.locationMap = -1;
  e.country = -1;
  e.place = 0;
  e.placeKind = 0;
  e.maxGroup = 0;
  e.scope = 0;
  e.categoryFilter = nullptr;
  e.countryGiven = 0;
  const tq7PWString& text = in.query;
  const int32 p = text.FindString(u"<ISO>");
  if (p < 0) {
    e.query.Assign(text.GetString());
  } else {
    const int32 close = text.FindString(u"<\\ISO>", uint32(p));
    // The tag must hold exactly three characters. In "Wien<ISO>AUT<\ISO>" p is 4, the code starts
    // at 9 and the closing tag has to be at 12. A missing closing tag fails the same test.
    if (close != p + 8) {
      TQ7_LOG(TQ7_LOG_INFO, "Invalid input string");
      e.error = CSSearchEngine::eErrInvalid;
      return false;
    }
    tq7PWString code;
    code.AssignN(text.GetString() + p + 5, 3);
    IMultiFileLocations* locations = LocationsOf(&e);
    e.country = locations ? locations->GetCountryNumber(code) : -1;
    // Set even if the code was not found, so the address search can tell an unknown tagged country
    // (-1) from a query without a tag.
    e.countryGiven = 1;
    // Text after the tag is dropped; a query that starts with the tag ends up empty.
    e.query.AssignN(text.GetString(), uint32(p));
  }
  e.referenceX = in.reservedPair.x;
  e.referenceY = in.reservedPair.y;
  e.resultLimit = in.maxResults;
  switch (in.type) {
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
      // This refusal is marked by the kind; e.error is left alone.
      e.kind = CSSearchEngine::eKindNone;
      return false;
  }
}

// Each dataset bit adds its part to the scope, and maxGroup ends as the larger value: POIs and
// addresses together give 9, whichever block runs first.
bool CSSearchModel::AnalyzeFTSearch() {
  CSSearchEngine& e = *m_pEngine;
  const CLocationEngine::TRequest& in = *e.request;
  tq7PAString text(e.query);
  TQ7_LOG(TQ7_LOG_INFO, "Free text search started for string %s", text.GetString());
  e.kind = CSSearchEngine::eKindFreeText;
  e.resultMode = in.option == 1 ? 1 : 0;
  e.exact = (in.options & 4) ? 1 : 0;
  if (in.datasetFlags & 2) {
    e.scope |= 0x0004;
    e.categoryFilter = in.poiCategories;
    if (e.maxGroup < 9) e.maxGroup = 9;
    TQ7_LOG(TQ7_LOG_INFO, "Include POI-s with max group = %u", uint32(e.maxGroup));
  }
  if (in.datasetFlags & 1) {
    e.scope |= 0x0001 | 0x0008 | 0x0002 | 0x0010;
    if (e.maxGroup < 7) e.maxGroup = 7;
    TQ7_LOG(TQ7_LOG_INFO, "Include addresses with max group = %u", uint32(e.maxGroup));
  }
  if (in.datasetFlags & 8) {
    e.scope |= 0x0040;
    TQ7_LOG(TQ7_LOG_INFO, "Contact search desired");
  }
  // Trimmed before the empty test, so a query of blanks is refused too.
  e.query.TrimLeft();
  e.query.TrimRight();
  if (e.query.IsEmpty()) {
    TQ7_LOG(TQ7_LOG_INFO, "Invalid input");
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  }
  return true;
}

// Takes one of three ways: a list of countries when neither location nor tag is given, the regions
// of a country found by its code, or the step held in the level word.
bool CSSearchModel::AnalyzeAddressSearch() {
  CSSearchEngine& e = *m_pEngine;
  CLocationEngine::TRequest& in = *e.request;
  tq7PAString text(e.query);
  TQ7_LOG(TQ7_LOG_INFO, "Address search started for string %s", text.GetString());
  e.kind = CSSearchEngine::eKindAddress;
  e.resultMode = 3;
  e.exact = 0;
  const uint32 location = uint32(in.addressStep[TSearchInput::eLocationCode]);
  if (location == 0xFFFFFFFFu) {
    if (!e.countryGiven) {
      e.scope = 0x0100;
      TQ7_LOG(TQ7_LOG_INFO, "Searching for countries");
      return true;
    }
    // the tagged country, looked up by its code in the map's country records
    in.addressStep[TSearchInput::eLocationCode] = 0;
    in.addressStep[TSearchInput::eAreaCode] = -2;
    IMultiFileLocations* locations = LocationsOf(&e);
    tq7PWString code;
    // Zeroed so that the text stays terminated when the lookup fails or the code is short.
    char iso[4] = {};
    if (locations && e.country >= 0 && locations->GetCountryCode(uint8(e.country), code))
      for (uint32 i = 0; i < 3 && i < code.GetLength(); ++i) iso[i] = char(code.GetString()[i] & 0x7F);
    in.addressStep[TSearchInput::eCountryValue] = TSearchInput::PackIso3(iso);
  }
  if (in.addressStep[TSearchInput::eAreaCode] == -2) {
    if (!AdminFromIso()) return false;
    // Read after AdminFromIso, which replaces the request's address words with those of the
    // record.
    const uint32 code = uint32(in.addressStep[TSearchInput::eLocationCode]);
    // The low 8 bits are the country, the next 23 the map: 0x00000503 gives country 3, map 5.
    e.country = int32(code & 0xFF);
    e.locationMap = int32((code >> 8) & 0x7FFFFF);
    return true;
  }
  auto invalid = [&](const char* message) {
    TQ7_LOG(TQ7_LOG_INFO, "%s", message);
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  };
  const uint32 area = uint32(in.addressStep[TSearchInput::eAreaCode]);
  const uint32 level = uint32(in.addressStep[TSearchInput::eLevel]);
  // The level packs the step in its low four bits and, for step 4, the place kind above them: 0x24
  // is step 4 with kind 2.
  const uint32 step = level & 15;
  const uint16 scenario = in.scenario;
  const uint32 country = location & 0xFF;
  auto atLeast = [&](uint8 g) {
    if (e.maxGroup < g) e.maxGroup = g;
  };
  switch (step) {
    case 0:
      if (!(scenario & (2 | 4))) return invalid("Invalid input");
      // With both scenario bits set, bit 2 wins. The scope is then 0x0220, a value Init compares
      // as a whole.
      e.scope = uint16(0x0200 | ((scenario & 2) ? 0x0020 : (0x0001 | 0x0008)));
      atLeast(4);
      TQ7_LOG(TQ7_LOG_INFO, "Searching for country regions of country %u", country);
      break;
    case 1:
      if (!(scenario & 4)) return invalid("Invalid input");
      e.scope = 0x0400 | 0x0001 | 0x0008;
      e.place = area;
      atLeast(4);
      TQ7_LOG(TQ7_LOG_INFO, "Searching for state regions of country %u, region %u", country, area);
      break;
    case 2:
    case 3:
      if (!(scenario & 8)) return invalid("Invalid input");
      e.scope = uint16((step == 2 ? 0x0800 : 0x1000) | 0x0002);
      e.place = area;
      e.placeKind = uint8(step == 2 ? 1 : 2);
      atLeast(7);
      TQ7_LOG(TQ7_LOG_INFO, step == 2 ? "Searching for city streets of country %u, city %u"
                                      : "Searching for zip streets of country %u, zip %u",
              country, area);
      break;
    case 4:
      if (scenario & 16) {
        e.scope = 0x4000 | 0x0002;
        TQ7_LOG(TQ7_LOG_INFO, "Searching for house numbers of country %u, city/zip %u", country, area);
      } else if (scenario & 32) {
        e.scope = 0x8000 | 0x0002;
        // FillAddressLocations puts the street itself into the list, so a limit of 10 becomes 11
        // to leave room for ten crossings.
        ++e.resultLimit;
        TQ7_LOG(TQ7_LOG_INFO, "Searching for crossing streets of country %u, city/zip %u", country, area);
      } else {
        return invalid("Unrecognized address search scenario");
      }
      e.place = area;
      e.placeKind = uint8(level >> 4);
      e.exact = 1;
      atLeast(7);
      break;
    default:
      return invalid("Invalid input");
  }
  // A refused step has returned by now, leaving both fields as Analyze set them.
  e.country = int32(country);
  e.locationMap = int32((location >> 8) & 0x7FFFFF);
  return true;
}

// Finds the country whose first address word equals the request's country value, then copies the
// record's names and address words into the request, so the caller must set that value first.
bool CSSearchModel::AdminFromIso() {
  CSSearchEngine& e = *m_pEngine;
  CLocationEngine::TRequest& in = *e.request;
  e.scope = 0x0200 | 0x0020 | 0x0008 | 0x0001;
  if (e.maxGroup < 4) e.maxGroup = 4;
  IMultiFileLocations* locations = LocationsOf(&e);
  if (!locations || !locations->IsAvailable()) return false;
  IReader* reader = e.reader->GetReader();
  const uint32 countries = reader->GetCountryCount();
  IReader::TCountryRecord record;
  bool found = false;
  // The loop stops at the first match, because record has to hold it for the copies below.
  for (uint32 i = 0; i < countries && !found; ++i) {
    tq7PWString names;
    found = reader->GetCountryRecord(i, record, 2, &names) && record.IsValid() &&
            record.address[0] == in.addressStep[TSearchInput::eCountryValue];
  }
  if (found) {
    in.textA.AssignN(record.name, TQ7StrLen(record.name) < TSearchInput::kTextAMax ? TQ7StrLen(record.name)
                                                                                     : uint32(TSearchInput::kTextAMax));
    in.textB.AssignN(record.secondName, TQ7StrLen(record.secondName) < TSearchInput::kTextBMax
                                            ? TQ7StrLen(record.secondName)
                                            : uint32(TSearchInput::kTextBMax));
    for (uint32 k = 0; k < TSearchInput::eAddressWords; ++k) in.addressStep[k] = record.address[k];
  }
  TQ7_LOG(TQ7_LOG_INFO, "Searching for country regions of country %u",
          uint32(in.addressStep[TSearchInput::eLocationCode]) & 0xFF);
  if (!found) {
    TQ7_LOG(TQ7_LOG_INFO, "Invalid input");
    e.error = CSSearchEngine::eErrInvalid;
    return false;
  }
  return true;
}
