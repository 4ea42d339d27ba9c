// The marker overlays' cache files: the overlay init file and the
// per-country update file.
//
// Input: a mode byte, then the file. Mode bit 0 clear: the rest is an init
// file, loaded; when it loads, the icon and description of every code 0 to
// 63 and of the codes named by the file's first bytes are read in two
// languages. Mode bit 0 set: the rest is an update file, loaded; a file that
// does not load is deleted; one that loads is saved again after a later time
// for one country and must load back with that time. Mode 2: the rest is
// the overlays list file, loaded; every overlay read names itself and makes
// its icon. Either way the file's first bytes are read as a tile file's
// header.
#include <cstdio>
#include <fstream>
#include <string>

#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "wayline_fuzz.h"

namespace {

TSharedPath PathOf(const std::string& name) { return TSharedPath(new tq7PWString(name.c_str())); }

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

void InitFile(const std::string& path, const uint8_t* data, size_t size) {
  WriteFile(path, data, size);
  OverlayInitFileStorage store(PathOf(path));
  if (!store.Load()) return;
  const TLanguageCode languages[] = {TLanguageCode("eng"), TLanguageCode("qaa")};
  auto read = [&](uint16 code) {
    if (TSharedIcon icon = store.GetIcon(code)) {
      FUZZ_CHECK(icon->GetSize() > 0 && icon->GetSize() < size);
      FUZZ_CHECK(icon->GetType() >= IconRawData::kCvg && icon->GetType() <= IconRawData::kJpeg);
    }
    for (const TLanguageCode& l : languages) {
      if (TSharedText text = store.GetDescription(code, l)) FUZZ_CHECK(text->GetLength() < size);
    }
  };
  for (uint16 code = 0; code < 64; ++code) read(code);
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) read(uint16(data[i] | data[i + 1] << 8));
}

void UpdateFile(const std::string& path, const uint8_t* data, size_t size) {
  WriteFile(path, data, size);
  auto store = OverlayUpdateInfoStorage::Create(PathOf(path));
  FUZZ_CHECK(store != nullptr);
  if (!Exists(path)) return;  // refused and deleted
  const uint32 before = store->GetTimestamp(7, 0);
  const uint32 later = before == 0xFFFFFFFFu ? before : before + 1;
  store->SetTimestamp(7, later);
  FUZZ_CHECK(store->Save());
  auto again = OverlayUpdateInfoStorage::Create(PathOf(path));
  FUZZ_CHECK(again != nullptr && Exists(path));
  FUZZ_CHECK(again->GetTimestamp(7, 0) == later);
}

void ListFile(const std::string& path, const uint8_t* data, size_t size) {
  WriteFile(path, data, size);
  OverlaysListLoaderImpl loader(PathOf(path), TLanguageCode("eng"));
  TSharedOverlaysList list(new TOverlaysList);
  loader.Load(list);
  for (CMarkerOverlayInfo& info : *list) {
    tq7ApiImpl::TStringImpl name;
    info.GetName(name);
    FUZZ_CHECK(uint32(name.GetLength()) <= size);
    if (tq7Api::IMarkerIcon* icon = info.GetIcon()) FUZZ_CHECK(icon->GetIconId() == CMarkerOverlayInfo::KOverlayIconId);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const std::string path = dir + "/overlay_file";
  OverlayTileFileHeader header;
  const bool read = header.Read(data + 1, uint32(size - 1));
  FUZZ_CHECK(read == (size - 1 >= OverlayTileFileHeader::kSize));
  if (read && header.IsComplete()) FUZZ_CHECK(header.formatVersion == 1 && data[1] == 'o');
  if (data[0] & 1)
    UpdateFile(path, data + 1, size - 1);
  else if ((data[0] & 3) == 2)
    ListFile(path, data + 1, size - 1);
  else
    InitFile(path, data + 1, size - 1);
  std::remove(path.c_str());
  return 0;
}
