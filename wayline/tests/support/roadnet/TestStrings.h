// Interface texts with known wordings for routing and guidance tests.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Engine/QTMap/IReader.h"
#include "SearchSys/inc/Common/RoadNetwork.h"

namespace roadnet_test {

class TestStrings : public IUIString {
 public:
  TestStrings();
  const wchar* GetStringUI(const int32& id) override;
  // The wording of an id ("" for an unknown id).
  std::u16string Text(int32 id) const;
  void Set(int32 id, const std::u16string& text) { m_texts[id] = text; }

 private:
  std::map<int32, std::u16string> m_texts;
};

// The map data source under a road-network double: an open map reader that
// holds no tile (the double gives the network itself). Its file caches
// resize as a map's do on a scene (they grow and shrink and the call
// succeeds), unless a test makes resizing fail as a refused allocation does.
class MaplessReader : public IReader {
 public:
  void ClearCollectedTiles() override {}
  int32 CollectVisibleTiles(const recti&, uint32& count, bool, bool) override { return NoTiles(count); }
  ITileData* GetTileData(uint32, bool) override { return nullptr; }
  void GetTileBounds(uint32, recti& rect, bool) override { rect = recti(0, 0, 0, 0); }
  CMapBaseValues* GetMapBaseVal() override { return nullptr; }
  TReadMapError ReadMapData(uint8*, uint32, uint32, TMapDataTypes, uint32, bool) override { return kRME_NoTile; }
  bool ResizeFileCaches(uint32 mainSize, uint32 auxSize, uint32, uint32, bool) override;
  wchar* ReadString(uint32, bool, uint32, uint8*, uint8**) override { return nullptr; }
  wchar* ReadVoiceString(uint32, uint32, uint8) override { return nullptr; }
  bool IsPositionOnMap(const vec2i&) override { return false; }
  uint32 GetTileId(const vec2i&, uint32) override { return 0xFFFFFFFFu; }
  bool IsPositionDataAvailable(const vec2i&, uint32) override { return false; }
  void GetConLinks(uint8, uint8& first, uint8& second) override { first = second = 0; }
  uint32 GetMapInfoLevelCount() override { return 0; }
  uint16 GetMapInfoValue() override { return 0; }
  void GetDecodeTrees(TDecodeTrees& trees) override { trees = TDecodeTrees(); }
  uint32 GetMapId() override { return 0xFFFFFFFFu; }
  uint16 GetMapInfoValue2() override { return 0; }
  uint16 GetLanePattern(uint32, const uint8*& data) override { return NoPattern(data); }
  uint16 GetLaneFigPattern(uint32, const uint16*& data) override { return NoPattern(data); }
  uint16 GetLaneConPattern(uint32, const uint16*& data) override { return NoPattern(data); }
  uint32 GetAncestorTileId(uint32, uint32) override { return 0xFFFFFFFFu; }
  bool IsTileDataAvailable(uint32) override { return false; }
  int32 CollectDetailedTiles(const recti&, uint32& count, bool) override { return NoTiles(count); }
  uint32 DecodeTileId(uint32, uint32& column, uint32& row, uint32& level) override {
    column = row = level = 0;
    return 0;
  }
  uint32 MakeTileId(uint32, uint32, uint32) override { return 0xFFFFFFFFu; }
  uint32 GetLevel(uint32) override { return 0; }

  // The (main, aux) block counts the caches were given, in order.
  std::vector<std::pair<uint32, uint32>> Resizes() const;
  void SetResizeFails(bool fails);

 private:
  template <class T>
  static uint16 NoPattern(const T*& data) {
    data = nullptr;
    return 0;
  }
  static int32 NoTiles(uint32& count) {
    count = 0;
    return 0;
  }
  mutable std::mutex m_mutex;
  std::vector<std::pair<uint32, uint32>> m_resizes;
  bool m_resizeFails = false;
};

// The shared mapless reader the routing and guidance tests bind engines to.
IReader* FakeReader();

}  // namespace roadnet_test
