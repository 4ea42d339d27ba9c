/*
 * Runs a location search on a thread of its own. StartSearch, on the caller's thread, copies the
 * request, moves its coordinates into the map reader's frame and lets the thread go. Run then
 * offers the request to the keyword search and, if that declines it, picks a search by request
 * type. Hits collect in m_results, a stop request travels through the atomic m_cancel, and the
 * outcome is left in an error code and a status code. Init has to bind the map reader before a map
 * search can work, and InitBufferData sizes the work areas that a search needs.
 */
#include "SearchSys/inc/Location/LocationEngine.h"

#include <chrono>
#include <cmath>
#include <new>

#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "SearchSys/Search/SSearchEngine.h"

namespace {

// The position in the table is the code, so the order here must follow the enum: code 0 is "No
// error." and code 10 the invalid search string. Codes without a text hold an empty string, not
// null. The last entry is also the fallback of GetMessageText, which hands out its %d unformatted.
const char* const kMessages[CLocationEngine::eCodeCount] = {
    "No error.",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Invalid search string. Please check your search string.",
    "Search aborted by user.",
    "Search aborted because of an internal error.",
    "Not enough memory for the number of locations found. Please enter (a) more specific search string(s).",
    "Search aborted because of time out.",
    "",
    "Search finished with no result because there are no tiles.",
    "Calculation aborted because there is no connection to server.",
    "Found locations.",
    "Too many search results: only cities and postcodes are shown.",
    "No locations found. Please check your search string(s). If you have entered a house number, then please try "
    "without house number.",
    "Because more than %d locations were found, the search results will be limited to cities and zip codes only. No "
    "matching locations were found in this search. Please enter (a) more specific search string(s).",
};

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A plain cast would cut
// toward zero.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace


CLocationEngine* CLocationEngine::Create() { return new CLocationEngine(); }

void CLocationEngine::Destroy(CLocationEngine* engine) { delete engine; }

CLocationEngine::CLocationEngine() : m_results(this) {}

// The thread works on this object's request, results and reader, so it must be gone before any of
// them is freed.
CLocationEngine::~CLocationEngine() {
  if (HasThread()) {
    m_cancel.store(1, std::memory_order_release);
    SetError(eErrAborted);
    WaitForThread();
  }
  m_results.Clear();
  // The reader is shared by map id and goes back under the id it was acquired with.
  if (m_pMapReader) C3DFile::Release(m_pMapReader, m_nMapId, 0);
  m_pMapReader = nullptr;
  ResetOnlineSearchDecoder();
  if (m_pRegExp) tq7PRegExp::Destroy(m_pRegExp);
}

void CLocationEngine::WaitForThread() {
  // the leaving thread wakes the wait: a finished search's thread is gone
  // within microseconds, not after a sleep step
  WaitUntilGone();
}

const char* CLocationEngine::GetMessageText(uint32 code) {
  // codes of the full-text search may lie beyond the table
  return kMessages[code < eCodeCount ? code : eCodeCount - 1];
}

// Binds the shared map reader and prepares the postcode expression. With storageOnly, or with map
// id 0xFFFFFFFF, the reader is left out and just the expression and a blank request are set up. A
// reader that is already held is kept, whatever mapId says.
bool CLocationEngine::Init(IReader* reader, IUIString* strings, uint32 mapId, bool storageOnly) {
  if (!storageOnly && mapId != 0xFFFFFFFFu && !m_pMapReader) {
    m_pWorkBuffer = C3DFile::GetSearchBuffer(mapId);
    IRoadNetworkReader* shared = C3DFile::Acquire(mapId, 0);
    C3DFile* file = dynamic_cast<C3DFile*>(shared);
    if (!file) {
      // An object of another type was still acquired, so its reference is given back before
      // leaving.
      if (shared) C3DFile::Release(shared, mapId, 0);
      TQ7_LOG(TQ7_LOG_ERROR, "Error initialization db reader!");
      return false;
    }
    // Stored before the attach, so that the destructor releases the reader even when the attach
    // below fails.
    m_pMapReader = file;
    m_nMapId = mapId;
    // a null reader keeps what the shared reader is bound to
    if (!(reader && file->AttachReader(reader, strings, false)) && !file->GetReader()) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error initialization db reader!");
      return false;
    }
  }
  m_request = TRequest();
  if (!m_pRegExp) {
    m_pRegExp = tq7PRegExp::Create();
    if (!m_pRegExp) return false;
    m_pRegExp->SetPattern(PostcodePattern());
    m_pRegExp->Compile();
    m_pRegExp->SetUTF8(true);
    // the UTF-8 switch takes effect at a compile
    m_pRegExp->Compile();
  }
  return true;
}

bool CLocationEngine::SetCategoryFilter(uint32 index, bool on) {
  // Tested before the range check, so that the special index is not refused as too large.
  if (index == kAllCategories) {
    for (uint8& f : m_categoryFilter) f = on ? 1 : 0;
    return true;
  }
  if (index >= kCategories) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  m_categoryFilter[index] = on ? 1 : 0;
  return true;
}

// Use this instead of SetError when the online decoder has to go along with the running state.
void CLocationEngine::SetErrorCode(uint32 code) {
  SetError(code);
  ResetOnlineSearchDecoder();
}

// A zero code raises the error that is already stored; any other code replaces it first.
void CLocationEngine::FailSearch(uint32 code, int32 line, const wchar* file) {
  if (code) SetError(code);
  tq7PException::Raise(tq7PSystem::Get(), kSoftErrorType, int32(GetErrorCode()), line, file, nullptr);
}

void CLocationEngine::ResetResults() { m_results.Clear(); }

void CLocationEngine::ReportProgress(int32 percent) {
  if (m_pProgress) m_pProgress->SetProgress(percent);
}

// Returns false while a search is running or when the thread can't be started. The old results are
// dropped before the new request is copied in.
bool CLocationEngine::StartSearch(const TRequest& query, IProgress* progress) {
  // one search at a time: the thread and the caller would share the request
  if (IsSearching()) return false;
  WaitForThread();  // a finished search's thread may still be leaving
  // Cleared after the old thread has gone. Done earlier, a cancelled search could miss its stop
  // request.
  m_cancel.store(0, std::memory_order_relaxed);
  SetError(eNoError);
  SetStatus(0);
  ResetResults();
  m_request = query;
  m_pProgress = progress;
  if (m_pMapReader) {
    // Positions become offsets from the rounded map origin, with y turned to grow downward. With
    // origin (1000, 5000), the position (1200, 4700) becomes (200, 300). Run undoes this for
    // reservedPair: 200 + 1000 and 5000 - 300 give (1200, 4700) again.
    const int32 ox = RoundHalfAway(m_pMapReader->GetOriginX()), oy = RoundHalfAway(m_pMapReader->GetOriginY());
    if (m_request.position.x != int32(kNotGiven) && m_request.position.y != int32(kNotGiven))
      m_request.position = vec2i(m_request.position.x - ox, oy - m_request.position.y);
    // A box without width or height counts as not given and stays as it is.
    recti& r = m_request.areaBox;
    if (r.left != r.right && r.top != r.bottom) r = recti(r.left - ox, oy - r.top, r.right - ox, oy - r.bottom, true);
  }
  // A query of exactly 100 characters still passes whole.
  if (m_request.query.GetLength() > 100) m_request.query.Truncate(99);
  // the route is read here, on the caller's thread: the search thread works
  // on the copy while guidance may change the route
  m_routeError = (m_request.type & 15) == eKindAlongRoute ? CopyRouteLinks() : 0;
  if (Start(true, 0, 0) != 1) return false;
  // Set before Resume: a very short search could otherwise clear the flag in Run first, and this
  // store would then leave it raised with no search running.
  m_running.store(1, std::memory_order_release);
  Resume();
  return true;
}

// Without wait this returns at once, and the search may go on until it next looks at the flag.
void CLocationEngine::StopSearch(bool wait) {
  m_cancel.store(1, std::memory_order_release);
  SetError(eErrAborted);
  if (wait) WaitForThread();
}

void CLocationEngine::OnExit() { tq7PSystem::Get() ? (void)tq7PSystem::Get()->CompactMemory() : (void)0; }

// False when no map reader is bound, which Run uses as its test for going on.
bool CLocationEngine::ResizeFileCaches(uint32 mainBlocks, uint32 auxBlocks) {
  IReader* reader = m_pMapReader ? m_pMapReader->GetReader() : nullptr;
  return reader && reader->ResizeFileCaches(mainBlocks, auxBlocks, 0, 0, false);
}

// Body of the search thread. Each way out puts the file caches back to 50 and 10 blocks, closes
// the progress and clears m_running, so a new exit has to do the same.
void CLocationEngine::Run() {
  m_running.store(1, std::memory_order_release);
  if (m_pProgress) {
    m_pProgress->Begin();
    m_pProgress->m_nRangeStart = 0;
    m_pProgress->m_nRangeEnd = 100;
    m_pProgress->m_nMinStep = 1;
    m_pProgress->SetProgress(1);
  }
  TRequest& q = m_request;
  // The type byte carries two values, and the option must be taken before the mask removes it:
  // 0x25 gives option 2 and type 5.
  q.option = uint8((q.type >> 4) & 15);
  q.type &= 15;
  // A limit set by the caller is kept; the default depends on the type, so the type must be masked
  // by now.
  if (q.datasetLimit == int32(kNotGiven)) q.datasetLimit = q.type == eKindFullText ? 200000 : 200;
  const auto started = std::chrono::steady_clock::now();
  const bool cachesResized = ResizeFileCaches(200, 100);
  if (m_pMapReader && q.position.x != int32(kNotGiven) && q.position.y != int32(kNotGiven)) {
    const int32 ox = RoundHalfAway(m_pMapReader->GetOriginX()), oy = RoundHalfAway(m_pMapReader->GetOriginY());
    q.reservedPair = vec2i(q.position.x + ox, oy - q.position.y);
  }
  // the keyword search over the map files first; false hands the request
  // on to the searches below
  CSSearchEngine fullText(m_pMapReader, &m_request, &m_cancel, &m_results, m_pWorkBuffer, m_pProgress, this);
  if (fullText.Execute()) {
    // Success is set first and then overwritten if the keyword search reports an error of its own.
    SetError(eNoError);
    SetStatus(fullText.GetHint());
    ResizeFileCaches(50, 10);
    if (fullText.GetError()) {
      SetError(fullText.GetError());
      TQ7_LOG(TQ7_LOG_ERROR, "FT Search engine failed with error %u", fullText.GetError());
    }
    m_running.store(0, std::memory_order_release);
    if (m_pProgress) {
      m_pProgress->SetProgress(100);
      m_pProgress->End();
    }
    return;
  }
  // Reached without enlarged caches, also when there is no map reader; no search is run then.
  if (!cachesResized) {
    SetError(eErrNoMemory);
  } else {
    // Normalized here and not earlier, so the keyword search above has worked on the query as it
    // was typed.
    NormalizeQueryText(q.query);
    switch (q.type) {
      case eKindReverseMatch:
        TQ7_LOG(TQ7_LOG_INFO, "Location searching started for a reverse-match using provided coordinates");
        SearchForReverseMatch();
        break;
      case eKindAlongRoute:
        TQ7_LOG(TQ7_LOG_INFO, "Location searching started along route");
        SearchPOIAlongRoute();
        break;
      case eKindAroundPoint:
        TQ7_LOG(TQ7_LOG_INFO, "Location searching started around point.");
        // The flags must equal the admin mask exactly. A mix of admin and place bits goes to the
        // place search, and flags without any place bit are an error.
        if (q.datasetFlags == kAdminMask) {
          SearchAdminAroundPoint();
        } else if (!(q.datasetFlags & kPoiMask)) {
          TQ7_LOG(TQ7_LOG_ERROR, "SearchPOIAroundPoint invoked with POI not selected. Check your API calls");
          SetError(eErrInvalidSearch);
        } else {
          SearchPOIAroundPoint();
        }
        break;
      default:
        TQ7_LOG(TQ7_LOG_ERROR, "Invalid search option!");
        break;
    }
  }
  ResizeFileCaches(50, 10);
  const int32 ms = int32(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  if (cachesResized) {
    const int32 found = int32(m_results.GetPOICount());
    TQ7_LOG(TQ7_LOG_INFO, "Search time %d ms. Found %i locations with memory %i", ms, found, found * 44);
    TQ7_LOG(TQ7_LOG_INFO, "Hint: %s", GetMessageText(m_status.load(std::memory_order_relaxed)));
  }
  if (m_pProgress) {
    m_pProgress->SetProgress(100);
    m_pProgress->End();
  }
  m_running.store(0, std::memory_order_release);
}

// Lists the sizes to try for the main area, from large to small in steps of a tenth of requested.
// For 103424, 10240 and 48000 the floor is 48000 and the list is 103424, 103424, 93081, 82739,
// 72396, 62054, 51712, 41369. The loop tests before it computes, so the last size may lie below
// the floor. The list holds at least requested itself.
tq7std::vector<uint32> CLocationEngine::MainAreaSizes(uint32 requested, uint32 minimum, uint32 aux) {
  tq7std::vector<uint32> sizes;
  const uint32 floor = minimum > aux ? minimum : aux;
  uint32 size = requested;
  sizes.push_back(size);
  for (uint32 i = 0; size > floor; ++i) {
    size = uint32(double(requested) * (1.0 - 0.1 * i));
    if (size == 0) break;
    sizes.push_back(size);
  }
  return sizes;
}

// Sets up the auxiliary area first and the main area second, since the main area's smallest size
// depends on the auxiliary size. Returns false without a work buffer, for an unlisted request
// type, or when no size can be had.
bool CLocationEngine::InitBufferData() {
  if (tq7PSystem::Get()) tq7PSystem::Get()->CompactMemory();
  if (!m_pWorkBuffer) return false;
  // The location list of the map's region files, and room for the search.
  IReader* map = m_pMapReader ? m_pMapReader->GetReader() : nullptr;
  IMultiFileLocations* locations = map ? map->GetMultiFileLocations() : nullptr;
  const uint32 auxSize = (locations ? locations->GetLocationBufferEstimate() : 0) + 48000;
  // An area that is large enough is left alone; it grows but does not shrink here.
  if (m_pWorkBuffer->GetBufferSize(CAlgorithmsBuffer::EBUF_AUX) < auxSize)
    m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_AUX, auxSize, true);
  if (!m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_AUX)) {
    TQ7_LOG(TQ7_LOG_ERROR, "InitLocationBuffer: Memory with size %i could not be allocated!", int32(auxSize));
    return false;
  }
  m_pAuxArea = m_pWorkBuffer->GetBuffer(CAlgorithmsBuffer::EBUF_AUX);
  // The largest number of shape points a link of this map can have, or 0 without a map. It enters
  // the sizes of type 2: with 1000 points, 3217312 are requested and 175312 is the minimum.
  const uint32 n = m_pMapReader && m_pMapReader->MapBaseValues() ? m_pMapReader->MapBaseValues()->LINK_MAX_SHAPE_POINTS : 0;
  uint32 requested = 0, minimum = 0;
  bool extension = true;
  switch (m_request.type & 15) {
    case 1:
    case 3:
    case 5:
      requested = 2573312;
      minimum = 141312;
      break;
    case 0:
    case 6:
      requested = 103424;
      minimum = 10240;
      extension = false;
      break;
    case 2:
      requested = 3213312 + 4 * n;
      minimum = 173312 + 2 * n;
      break;
    default:
      return false;
  }
  const tq7std::vector<uint32> sizes = MainAreaSizes(requested, minimum, auxSize);
  // The first size that can be allocated wins, so a search may get less room than requested.
  for (uint32 i = 0; i < sizes.size(); ++i)
    if (m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, sizes[i], extension)) return true;
  TQ7_LOG(TQ7_LOG_ERROR, "InitLocationBuffer: Memory with size %i could not be allocated!", int32(sizes[sizes.size() - 1]));
  return false;
}
