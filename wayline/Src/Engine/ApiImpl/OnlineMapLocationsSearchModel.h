// The online map-location search (kind 0): the search input sent to the
// online search service, the reply decoded into a location engine used only
// as a result store, each result read as a landmark.
//
// The reply arrives on the HTTP worker (the search object hands every piece
// to FeedReply there); `finished` is stored with release after the last
// piece is decoded and loaded with acquire by IsSearchFinished, so that the
// tick thread reads the results only once they are complete.
#pragma once
#include <atomic>

#include "Engine/ApiImpl/Search.h"
#include "Engine/ApiImpl/SearchModelHelper.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "SearchSys/Search/SearchInput.h"
#include "SearchSys/inc/Location/SearchResults.h"

class CAtomicSearchObj;
class CLocationEngine;
class HTTPOffboard;
struct TOffboardDataTransferStatistics;

// A location result of the engine as a POI item.
class CLocationItemPOI : public ISearchResultsPOI::IItemPOI {
 public:
  explicit CLocationItemPOI(const CSearchResults::ItemPOI& item) : m_item(item) {}
  void GetPosition(vec3& out) const override;
  bool GetEntrancePosition(vec3& out) const override;
  uint8 GetKind() const override { return m_item.GetType(); }
  uint8 GetSubtype() const override { return m_item.GetSubType(); }
  const wchar* GetText() const override { return m_item.GetName().GetString(); }
  int32 GetNumber() const override { return 0x7FFFFFFF; }
  int32 GetCodeA() const override { return m_item.GetLinkIndex(); }
  int32 GetCodeB() const override { return m_item.GetTileId(); }
  uint8 GetLevelCode() const override;
  uint8 GetResultClass() const override { return 0; }
  int32 GetSide() const override { return m_item.GetSide(); }
  uint8 GetExtraByte() const override { return m_item.GetExtra(); }

 private:
  const CSearchResults::ItemPOI& m_item;
};

class COnlineMapLocationsSearchModel : public ISearchLocationDataset, public ISearchResultSet, public tq7Alloc {
 public:
  enum : int32 { kStatusNoConnection = 17, kStatusNoStorage = 5 };
  // client: the online search client; statistics: the geocoding service's
  // transfer statistics; owner: the creating search object (the identity of
  // its request); input: its prepared search. None is owned.
  COnlineMapLocationsSearchModel(HTTPOffboard* client, TOffboardDataTransferStatistics* statistics,
                                 CAtomicSearchObj* owner, const TSearchInput* input);
  ~COnlineMapLocationsSearchModel() override;
  COnlineMapLocationsSearchModel(const COnlineMapLocationsSearchModel&) = delete;
  COnlineMapLocationsSearchModel& operator=(const COnlineMapLocationsSearchModel&) = delete;

  // Makes the result store; false when one exists already or it cannot be made.
  bool Initialize();
  // One piece of the reply (null data: the end); the decoder's verdict.
  bool FeedReply(const uint8* data, uint32 size);
  uint32 GetAdminAreaCount() const;
  const TAdminData* GetAdminArea(uint32 index) const;

  // ISearchLocationDataset
  int32 GetKind() const override { return kKindMapLocations; }
  ISearchResultSet* GetResultSet() override { return this; }
  bool SetCategoryFilter(const tq7Api::IList<tq7Api::ILandmarkCategory>&) override;
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;
  void Cancel(int32 reason) override;
  bool IsSearchFinished() override { return m_bFinished.load(std::memory_order_acquire); }
  int32 GetAlgError(int32* out) override;
  int32 GetAlgHint(int32* out) override;

  // ISearchResultSet
  int32 Count() const override;
  const CJSRLandmark* GetAt(int32 index) override;
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;

 private:
  bool Send(const char* failure);
  void EndWithStatus(uint32 status);

  HTTPOffboard* m_pClient;
  TOffboardDataTransferStatistics* m_pStatistics;
  CAtomicSearchObj* m_pOwner;
  const TSearchInput* m_pInput;
  CLocationEngine* m_pLocationStorage = nullptr;
  CSearchModelHelper* m_pSearchModelHelper = nullptr;
  CJSRLandmark m_scratch;
  std::atomic<bool> m_bFinished{false};
};
