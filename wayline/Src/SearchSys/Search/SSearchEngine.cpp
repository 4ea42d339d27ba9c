// The order of one keyword search's phases.
#include "SearchSys/Search/SSearchEngine.h"

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

// Runs one keyword search from the request to the caller's list. Execute puts the three companions
// on its own stack and publishes them through the engine's pointers; Init then reads the query,
// picks the maps, gets the buffers and prepares the words, and ProcessMaps walks the maps before
// the gathered candidates become locations. The phases talk to one another through the engine's
// fields, so a phase may use what an earlier one stored there. A phase that stops returns false,
// and error then decides whether the request counts as handled.
CSSearchEngine::CSSearchEngine(C3DFile* mapReader, CLocationEngine::TRequest* req,
                               const std::atomic<uint32>* cancel, CSearchResults* caller, CAlgorithmsBuffer* work,
                               IProgress* prog, ISSearchListener* owner)
    : reader(mapReader),
      request(req),
      listener(owner),
      buffers(work),
      callerResults(caller),
      progress(prog),
      m_cancel(cancel) {}

CSSearchEngine::~CSSearchEngine() { ReleaseBuffers(); }

// Runs after a successful search and from the destructor, which covers the searches that failed.
void CSSearchEngine::ReleaseBuffers() {
  if (!buffers) return;
  buffers->InitBuffer(CAlgorithmsBuffer::EBUF_DATA, 0, false);
  buffers->InitBuffer(CAlgorithmsBuffer::EBUF_HASHTABLE, 0, true);
}

// With wanted 103424 and minimum 48000 the list is 103424, 103424, 93081, 82739, 72396, 62054,
// 51712; the next, 41369, is not above the minimum and ends it. The list holds at least wanted
// itself.
tq7std::vector<uint32> CSSearchEngine::DataBufferSizes(uint32 wanted, uint32 minimum) {
  tq7std::vector<uint32> sizes;
  sizes.push_back(wanted);
  for (uint32 i = 0;; ++i) {
    const uint32 size = uint32(double(wanted) * (1.0 - 0.1 * i));
    if (size <= minimum || size == 0) break;
    sizes.push_back(size);
  }
  return sizes;
}

bool CSSearchEngine::Execute() {
  if (!reader || !reader->GetReader() || !request || !callerResults) return false;
  tq7PChronometer watch;
  watch.Start();
  CSSearchMaps searchMaps(this);
  CSKeywordTokens keywordTokens(this);
  CSSearchResults resultSet(this);
  maps = &searchMaps;
  tokens = &keywordTokens;
  results = &resultSet;
  IMultiFileLocations* locations = reader && reader->GetReader() ? reader->GetReader()->GetMultiFileLocations() : nullptr;
  (void)locations;  // its start-of-search notification does nothing
  bool result = false;
  bool ok = Init();
  if (ok) {
    // An address search of scope 0x0100 lists countries, so no map file is collected and no index
    // walked; Init takes the same short way.
    if (kind == eKindAddress && scope == 0x0100) {
      ok = resultSet.FillCountries(callerResults, countryGiven != 0);
    } else {
      ok = ProcessMaps();
      if (ok) {
        if (callerResults->GetPOICount() == 0) hint = eHintNothing;
        else if (kind == eKindAddress && resultSet.Limited()) hint = eHintLimited;
      }
    }
  }
  if (!ok) {
    // With error still 0 the result is false and the caller runs its own searches.
    result = error != 0;
    // a failed or cancelled search hands over nothing, not a part of its list
    if (result) callerResults->ClearPOIs();
  } else {
    ReleaseBuffers();
    watch.Stop();
    tq7PAString text(request->query);
    TQ7_LOG(TQ7_LOG_INFO, "### Search egnine for '%s' consumed %.2fms", text.GetString(), watch.GetInterval(0, 1));
    TQ7_LOG(TQ7_LOG_INFO, "%u locations sent successfully to caller", callerResults->GetPOICount());
    result = true;
  }
  // The companions die with this call, so the engine must not keep their addresses.
  results = nullptr;
  tokens = nullptr;
  maps = nullptr;
  return result;
}

bool CSSearchEngine::Init() {
  CSSearchModel model(this);
  if (!model.Analyze()) return false;
  if (kind == eKindAddress && scope == 0x0100) {
    if (!tokens->Init()) return false;
    return !CheckCancel();
  }
  // The targets come first because FillRanges and the later walk address maps by their place in
  // that sorted list.
  if (!maps->CollectFiles() || CheckCancel()) return false;
  if (!InitBuffers() || CheckCancel()) return false;
  if (!tokens->Init() || CheckCancel()) return false;
  for (uint32 i = 0; i < maps->Count(); ++i)
    if (!tokens->FillRanges(int32(i)) || CheckCancel()) return false;
  if (!tokens->Process() || CheckCancel()) return false;
  if (!results->Init() || CheckCancel()) return false;
  return true;
}

bool CSSearchEngine::InitBuffers() {
  if (tq7PSystem::Get()) tq7PSystem::Get()->CompactMemory();
  if (!buffers) return false;
  IMultiFileLocations* locations = reader->GetReader() ? reader->GetReader()->GetMultiFileLocations() : nullptr;
  const uint32 location = (locations ? locations->GetLocationBufferEstimate() : 0) + kLocationBufferExtra;
  if (buffers->GetBufferSize(CAlgorithmsBuffer::EBUF_AUX) < location)
    buffers->InitBuffer(CAlgorithmsBuffer::EBUF_AUX, location, true);
  if (!buffers->IsValid(CAlgorithmsBuffer::EBUF_AUX)) {
    TQ7_LOG(TQ7_LOG_ERROR, "InitLocationBuffer: Memory with size %i could not be allocated!", int32(location));
    return false;
  }
  // The data buffer has to be larger than the location buffer, however small that estimate is.
  const uint32 minimum = location > kDataBufferMinimum ? location : kDataBufferMinimum;
  const tq7std::vector<uint32> sizes = DataBufferSizes(kDataBufferSize, minimum);
  for (uint32 i = 0; i < sizes.size(); ++i)
    if (buffers->InitBuffer(CAlgorithmsBuffer::EBUF_DATA, sizes[i], false)) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "InitLocationBuffer: Memory with size %i could not be allocated!",
          int32(sizes[sizes.size() - 1]));
  return false;
}

bool CSSearchEngine::ProcessMaps() {
  for (uint32 i = 0; i < maps->Count(); ++i)
    if (!Process(int32(i))) return false;
  // Candidates of all maps are gathered before the first location is made; finding none is a
  // success with an empty list.
  if (!results->HasLocations()) return true;
  return kind == eKindFreeText ? results->FillLocations(callerResults) : results->FillAddressLocations(callerResults);
}

bool CSSearchEngine::Process(int32 map) {
  if (!maps->SelectMap(map)) return false;
  bool search = false;
  if (!tokens->PrepareForMap(search)) return false;
  // A map that the words rule out is passed over, which is no failure unless the search was
  // cancelled.
  if (!search) return !CheckCancel();
  TQ7_LOG(TQ7_LOG_INFO, "Processing search on map %u", uint32(map));
  CSIndexSearcher searcher(this);
  bool again = false;
  if (!searcher.Search(again)) return false;
  return !CheckCancel();
}
