// The location engine's normal form of a search text: trimmed, British
// postcodes with one space between their halves (cut to the sector in one
// mode), and a country marker turned into a country index.
#pragma once
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Platform/DString.h"
#include "Platform/Periphery/SearchResults.h"
#include "Platform/Text/RegExp.h"
#include "Platform/ThreadSync.h"

class AbstractDecoder;
struct AbstractDecodeTarget;


// What the normalisation asks of the engine's map-database reader.
class ILocationMapReader {
 public:
  virtual ~ILocationMapReader() {}
  // A small number from the map information (at most 17).
  virtual int32 GetMetadataValue() = 0;
  virtual IMultiFileLocations* GetMultiFileLocations() = 0;
};

class CLocationEngine {
 public:
  enum { kSectorCutFlag = 0x20, kKindSectorCut = 6 };
  struct TRequest {
    int32 kind = 0;
    uint32 flags = 0;
    tq7PWString text;
  };

  CLocationEngine() {}
  ~CLocationEngine();
  CLocationEngine(const CLocationEngine&) = delete;
  CLocationEngine& operator=(const CLocationEngine&) = delete;

  // Makes the regular expression (when absent) with the postcode pattern
  // compiled in UTF-8 mode; 0 when it cannot be made.
  int32 Init(ILocationMapReader* reader);

  void NormalizeQueryText(tq7PWString& text);
  void NormalizePostcodes(tq7PWString& text);
  void ExtractCountryMarker(tq7PWString& text);

  static const char* PostcodePattern();

  // Online search reply: one chunk fed (null data ends the reply and frees
  // the decoder); false once the reply is malformed. Each chunk is decoded
  // under the results lock, which readers of the results take too.
  bool DecodeOnlineSearchResponse(const uint8* data, uint32 size);
  void ResetOnlineSearchDecoder();
  void AbortOnlineSearch(uint32 status);
  // Empties the result set (the reply's begin step).
  void ClearResults() { m_results.Clear(); }
  tq7PCriticalSection& GetResultsLock() { return m_resultsLock; }

  CSearchResults m_results;
  uint32 m_nStatusCode = 0;
  uint32 m_nHintIndex = 0;

  tq7PRegExp* m_pRegExp = nullptr;
  tq7PWString m_countryCode;
  int32 m_countryIndex = -1;
  ILocationMapReader* m_pReader = nullptr;
  TRequest m_request;

 private:
  void SetPostcodePattern();

  tq7PCriticalSection m_resultsLock;
  AbstractDecoder* m_pOnlineDecoder = nullptr;
  AbstractDecodeTarget* m_pOnlineTarget = nullptr;
};
