// The map layers' readers: the layer visibilities text, the property record
// bodies and whole colour-scheme files.
//
// Input: first byte mode (modulo 3), then the bytes.
//   0: the visibilities text, read into a layer manager, written and read
//      again (the second read must give the same limits);
//   1: a record body read into a property of every value type; a body that
//      reads is written and read again into a fresh copy, which must then
//      hold the same values;
//   2: a colour-scheme file, loaded into a layer manager and saved again;
//      the saved file must load.
#include <cstdio>
#include <memory>
#include <string>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

TLayerHost& Host() {
  static TLayerHost host;
  return host;
}

CLayerMgr& Manager() {
  static CLayerMgr* mgr = [] {
    TLayerHost::Current() = &Host();
    FUZZ_CHECK(InitLayersDefaultData());
    CLayerMgr* m = new CLayerMgr(&Host());
    FUZZ_CHECK(m->Init(true));
    return m;
  }();
  return *mgr;
}

void Visibilities(const uint8_t* data, size_t size, const std::string& dir) {
  CLayerMgr& m = Manager();
  m.Init(true);
  if (!ReadVisibilitiesText(m, reinterpret_cast<const char*>(data), uint32(size))) return;
  std::u16string path = fuzz::Wide(dir + "/vis.dat");
  FUZZ_CHECK(WriteVisibilitiesFile(m, path.c_str()));
  int32 before[CLayerMgr::eLayerCount][3];
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n)
    for (int k = 0; k < 3; ++k) before[n][k] = m.Layers()[n].m_zoomLimits[k];
  FUZZ_CHECK(ReadVisibilitiesFile(m, path.c_str()));
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n)
    for (int k = 0; k < 3; ++k) FUZZ_CHECK(before[n][k] == m.Layers()[n].m_zoomLimits[k]);
}

void Bodies(const uint8_t* data, size_t size) {
  // One layer of every value type: colours, widths, floats, integers, fonts.
  const CLayer* protos[] = {LayerPrototype(0, 0), LayerPrototype(1, 1), LayerPrototype(3, 0), LayerPrototype(4, 1)};
  for (const CLayer* proto : protos)
    for (uint32 k = 0; k < proto->GetPropertiesCount(); k += 7) {
      CLayerProperty p(*static_cast<const CLayerPropertyBase*>(proto->Property(k)));
      tq7PBinMem in(const_cast<uint8_t*>(data), uint32(size));
      if (!p.read(in)) continue;
      tq7PBinMem out;
      FUZZ_CHECK(p.write(out));
      out.SeekToBegin();
      CLayerProperty q(*static_cast<const CLayerPropertyBase*>(proto->Property(k)));
      FUZZ_CHECK(q.read(out));
      FUZZ_CHECK(q.defaultValue == p.defaultValue && q.currentValue == p.currentValue);
    }
}

void Scheme(const uint8_t* data, size_t size, const std::string& dir) {
  CLayerMgr& m = Manager();
  std::string file = dir + "/scheme.lgd";
  FILE* f = std::fopen(file.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  tq7ApiImpl::TStringImpl path(fuzz::Wide(file));
  if (m.GetColorScheme().Load(path) != 0) return;
  tq7ApiImpl::TStringImpl again(fuzz::Wide(dir + "/again.lgd"));
  FUZZ_CHECK(m.GetColorScheme().Save(again, true) == 0);
  FUZZ_CHECK(m.GetColorScheme().Load(again) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 1 || size > 1 << 16) return 0;
  Manager();
  switch (data[0] % 3) {
    case 0: Visibilities(data + 1, size - 1, dir); break;
    case 1: Bodies(data + 1, size - 1); break;
    default: Scheme(data + 1, size - 1, dir); break;
  }
  return 0;
}
