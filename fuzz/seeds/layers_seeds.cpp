// Seeds of fuzz_map_layers: layers_seeds SEED_FOLDER. The built-in look as a
// visibilities file (first byte 0), a few record bodies (1) and a colour
// scheme file (2), each written by the layer code itself.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace {

// Set by main before WriteSeeds runs; Put and the scratch paths depend on it.
std::string g_folder;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Put(const std::string& name, uint8 mode, const std::vector<uint8>& bytes) {
  std::ofstream file(g_folder + "/" + name, std::ios::binary);
  file.put(char(mode));
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file.good();
}

// Widens char by char without decoding, so the folder path has to be ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

// Start-up runs platform, registries, host, default data, then manager; the end of the function
// releases them in reverse.
bool WriteSeeds() {
  if (tq7Platform::Init(0) != 1 || tq7PRegistries::Init() != 1) return false;
  TLayerHost host;
  TLayerHost::Current() = &host;
  if (!InitLayersDefaultData()) return false;
  bool ok = true;
  {
    // The inner block destroys the manager before the default data is released.
    CLayerMgr mgr(&host);
    mgr.Init(true);
    std::string vis = g_folder + "/vis.tmp", scheme = g_folder + "/scheme.tmp";
    // With &= a failed step is remembered while the later ones still run, so the scratch files are
    // removed either way.
    ok &= WriteVisibilitiesFile(mgr, Wide(vis).c_str());
    ok &= Put("visibilities", 0, ReadFile(vis));
    // Save reports success as 0, unlike the bool calls around it.
    ok &= mgr.GetColorScheme().Save(tq7ApiImpl::TStringImpl(Wide(scheme)), true) == 0;
    ok &= Put("scheme", 2, ReadFile(scheme));
    std::remove(vis.c_str());
    std::remove(scheme.c_str());
    // Colour, width, float, integer and font bodies.
    uint32 props[][3] = {{0, 0, 0}, {0, 0, 10}, {1, 1, 26}, {0, 0, 30}, {3, 0, 10}};
    // The first two numbers pick the current record and the third its property: {1, 1, 26} becomes
    // body-1-1-26.
    for (auto& k : props) {
      tq7PBinMem body;
      ok &= mgr.Current(k[0], k[1]).Property(k[2])->write(body);
      std::vector<uint8> bytes(size_t(body.GetSize()));
      // Writing leaves the stream position after the body, so it goes back to the start before the
      // read.
      body.SeekToBegin();
      body.Read(bytes.data(), uint32(bytes.size()));
      ok &= Put("body-" + std::to_string(k[0]) + "-" + std::to_string(k[1]) + "-" + std::to_string(k[2]), 1, bytes);
    }
  }
  ReleaseLayersDefaultData();
  tq7PRegistries::Shutdown();
  tq7Platform::Shutdown(0);
  return ok;
}

int main(int argc, char** argv) {
  const char* folder = argc == 2 ? argv[1] : nullptr;
  // Exits with 2 after printing the usage, or 3 if even that print fails.
  if (!folder) return std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]) < 0 ? 3 : 2;
  g_folder = folder;
  return WriteSeeds() ? 0 : 1;
}
