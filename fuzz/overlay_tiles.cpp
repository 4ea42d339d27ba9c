// The online overlays' tile and init readers: cached tile files read by the
// cached tile loader's pool job, tiles replies made into markers (fed whole
// and in slices: the same markers either way), and init replies written into
// an init file by their consumer (a finished file must load, at the reply's
// version).
//
// Input: a mode byte, a slice byte, then the file or reply. Mode 0: a tile
// file of overlay 0 and tile 0 read against init data of version 0.
// Mode 1: a tiles reply. Mode 2: an init reply of overlay 7.
#include <cstdio>
#include <fstream>
#include <string>

#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/Utils/OverlayTileLoader.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "wayline_fuzz.h"

namespace {

TSharedPath PathOf(const std::string& name) { return TSharedPath(new tq7PWString(name.c_str())); }

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void Release(CMarkerOverlayManager::TMarkerList& markers) {
  for (int i = 0; i < markers.Count(); ++i) (*markers.GetAt(i))->Release();
  markers.Clear();
}

void TileFile(const std::string& path, const uint8_t* data, size_t size) {
  WriteFile(path, data, size);
  CMarkerOverlayManager::TMarkerList markers;
  tq7PTime expiration;
  OverlayTileLoaderImpl loader(nullptr);
  OverlayTileLoader::TInputs in;
  in.init.reset(new OverlayInitMemoryStorage());
  in.path = PathOf(path);
  in.defaultWidth = in.defaultHeight = 24;
  in.markerSink = &markers;
  in.expiration = &expiration;
  FUZZ_CHECK(loader.Start(in, tq7std::procedure<void>()) == 1);
  loader.Cancel();
  const int32 r = loader.GetResult();
  FUZZ_CHECK(r == 0 || r == -15 || r == -17 || r == -39);
  if (r == -17) FUZZ_CHECK(loader.GetVersion() > 0);
  Release(markers);
}

// The markers of a tiles reply fed in pieces of slice bytes (0: whole).
int TilesReply(const uint8_t* data, size_t size, size_t slice, bool& ok) {
  TTilesReplyReader reader;
  CMarkerOverlayManager::TMarkerList markers;
  int64 expiry = 0;
  reader.reply.markerSink = &markers;
  reader.reply.m_ExpirationTimestamp = &expiry;
  reader.reply.m_OverlayInit.reset(new OverlayInitMemoryStorage());
  reader.reply.defaultSize.width = reader.reply.defaultSize.height = 24;
  FUZZ_CHECK(overlay_service::PrepareTilesStorage(reader.reply, nullptr));
  ok = true;
  for (size_t at = 0; ok && at < size;) {
    const size_t n = slice && size - at > slice ? slice : size - at;
    ok = reader.Feed(data + at, uint32(n));
    at += n;
  }
  for (int i = 0; i < markers.Count(); ++i) {
    tq7Api::IMarker* m = *markers.GetAt(i);
    FUZZ_CHECK(m->GetIconSize()->width != 0 && m->GetIconSize()->height != 0);
    FUZZ_CHECK(uint32(m->GetName().GetLength()) <= size);
  }
  const int count = markers.Count();
  Release(markers);
  return count;
}

void InitReply(const std::string& path, const uint8_t* data, size_t size) {
  std::remove(path.c_str());
  TOverlayInitResponse reply;
  COverlayInitConsumer consumer;
  reply.SetSink(&consumer);
  FUZZ_CHECK(consumer.CreateStorageWriter(7, PathOf(path)));
  StructureDecoder<TOverlayInitResponse> decoder(&reply);
  TDecodeInput in{data, data + size};
  // The file is finished when the reply completes: bytes after that decode
  // into a new reply, which the finished file does not take.
  while (!decoder.HasError() && in.pos < in.end && !reply.completed && decoder.Decode(in)) {
  }
  const bool finished = reply.completed && !consumer.failed && !consumer.writer;
  consumer.writer.reset();
  OverlayInitFileStorage store(PathOf(path));
  const bool loads = store.Load();
  if (finished) FUZZ_CHECK(loads && store.GetVersion() == reply.initVersion && store.GetOverlayId() == 7);
  if (!reply.completed) FUZZ_CHECK(!loads);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 2) return 0;
  const std::string path = dir + "/overlay_tile";
  const uint8_t mode = data[0] % 3;
  const size_t slice = data[1];
  data += 2, size -= 2;
  if (mode == 0) {
    TileFile(path, data, size);
  } else if (mode == 1) {
    bool whole = false, sliced = false;
    const int a = TilesReply(data, size, 0, whole);
    const int b = TilesReply(data, size, slice, sliced);
    FUZZ_CHECK(whole == sliced);
    if (whole) FUZZ_CHECK(a == b);
  } else {
    InitReply(path, data, size);
  }
  std::remove(path.c_str());
  return 0;
}
