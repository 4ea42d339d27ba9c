// A map reader that hands every call to another map's reader; tests derive
// from it and replace the calls whose answers they give themselves.
#pragma once
#include "Engine/QTMap/IReader.h"

namespace wayline_test {

// Passes each IReader call straight to the reader given at construction and returns that reader's
// answer unchanged, so a derived class overrides just the calls it wants to answer itself.
// Reference and pointer arguments go through as they are, so the wrapped reader writes directly
// into the caller's variables. The object holds nothing but the pointer to that reader. An
// override is seen by callers that come through this object; when the wrapped reader calls its own
// methods internally, it still reaches its own versions.
class ForwardingReader : public IReader {
 public:
  // Stores the pointer without checking it or taking ownership: map must be non-null before the
  // first forwarded call and must outlive this object.
  explicit ForwardingReader(IReader* map) : m(map) {}

  TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                            bool unused) override {
    return m->ReadMapData(buffer, offset, size, type, tileId, unused);
  }
  // An array parameter is really a pointer, so h is the caller's own four words, not a copy. This
  // class keeps no search position for the find, next and previous calls; an override that
  // replaces one of them has to stay consistent with the others, which still go to the wrapped
  // reader.
  bool FindMapTableRecord(uint8 l, uint32 t, uint32 h[4]) override { return m->FindMapTableRecord(l, t, h); }
  int32 FindNextMapTableRecord(uint8 l, uint32 t, uint32 h[4]) override { return m->FindNextMapTableRecord(l, t, h); }
  void PrevMapTableRecord(uint8 l) override { m->PrevMapTableRecord(l); }
  CMapBaseValues* GetMapBaseVal() override { return m->GetMapBaseVal(); }
  IMultiFileLocations* GetMultiFileLocations() override { return m->GetMultiFileLocations(); }
  void ClearCollectedTiles() override { m->ClearCollectedTiles(); }
  int32 CollectVisibleTiles(const recti& r, uint32& c, bool d, bool o) override {
    return m->CollectVisibleTiles(r, c, d, o);
  }
  ITileData* GetTileData(uint32 id, bool byIndex) override { return m->GetTileData(id, byIndex); }
  void GetTileBounds(uint32 id, recti& r, bool byIndex) override { m->GetTileBounds(id, r, byIndex); }
  bool ResizeFileCaches(uint32 a, uint32 b, uint32 c, uint32 d, bool e) override {
    return m->ResizeFileCaches(a, b, c, d, e);
  }
  wchar* ReadString(uint32 o, bool a, uint32 t, uint8* c, uint8** l) override { return m->ReadString(o, a, t, c, l); }
  wchar* ReadVoiceString(uint32 o, uint32 t, uint8 c) override { return m->ReadVoiceString(o, t, c); }
  bool IsPositionOnMap(const vec2i& p) override { return m->IsPositionOnMap(p); }
  uint32 GetTileId(const vec2i& p, uint32 l) override { return m->GetTileId(p, l); }
  bool IsPositionDataAvailable(const vec2i& p, uint32 l) override { return m->IsPositionDataAvailable(p, l); }
  void GetConLinks(uint8 s, uint8& a, uint8& b) override { m->GetConLinks(s, a, b); }
  uint32 GetMapInfoLevelCount() override { return m->GetMapInfoLevelCount(); }
  uint16 GetMapInfoValue() override { return m->GetMapInfoValue(); }
  int32 GetMapKind() override { return m->GetMapKind(); }
  void GetDecodeTrees(TDecodeTrees& t) override { m->GetDecodeTrees(t); }
  uint32 GetMapId() override { return m->GetMapId(); }
  uint16 GetMapInfoValue2() override { return m->GetMapInfoValue2(); }
  uint16 GetLanePattern(uint32 i, const uint8*& d) override { return m->GetLanePattern(i, d); }
  uint16 GetLaneFigPattern(uint32 i, const uint16*& d) override { return m->GetLaneFigPattern(i, d); }
  uint16 GetLaneConPattern(uint32 i, const uint16*& d) override { return m->GetLaneConPattern(i, d); }
  uint32 GetAncestorTileId(uint32 t, uint32 up) override { return m->GetAncestorTileId(t, up); }
  bool IsTileDataAvailable(uint32 t) override { return m->IsTileDataAvailable(t); }
  int32 CollectDetailedTiles(const recti& r, uint32& c, bool k) override { return m->CollectDetailedTiles(r, c, k); }
  uint32 DecodeTileId(uint32 t, uint32& c, uint32& r, uint32& l) override { return m->DecodeTileId(t, c, r, l); }
  uint32 MakeTileId(uint32 c, uint32 r, uint32 l) override { return m->MakeTileId(c, r, l); }
  uint32 GetLevel(uint32 t) override { return m->GetLevel(t); }
  bool GetAdminAreaName(uint32 o, uint32 t, tq7PWString& out, uint16& c, uint16& l, bool a, bool b, bool d) override {
    return m->GetAdminAreaName(o, t, out, c, l, a, b, d);
  }
  // Second overload of the name above. A derived class that overrides just one of the two hides
  // the other for calls made through the derived type; calls through IReader still find both.
  bool GetAdminAreaName(uint32 o, uint32 t, CBaseWaypoint& w, uint16& l) override {
    return m->GetAdminAreaName(o, t, w, l);
  }
  bool GetAdminArea(uint32 o, uint32 t, TAdminData* out) override { return m->GetAdminArea(o, t, out); }

 protected:
  // Protected so that an override can ask the wrapped reader first and then alter its answer. Not
  // deleted here.
  IReader* m;
};

}  // namespace wayline_test
