// Writes the content of the Java host's content-picture tests into their
// engine root (a tool of the tests):
//   <root>/Dusk.content: the colour scheme "Dusk" (content kind 2, id 31)
//     that the loopback content server hands out, saved by the layer
//     manager's colour scheme with every day colour darkened towards blue
//     (DuskColour), with its info block naming it;
//   <root>/phone/Data/CarModels/Roadster_21.3dm: the installed car model
//     "Roadster" (content kind 1, id 21) whose info block holds a 40 x 24
//     preview, and the same picture as <root>/roadster_preview.png.
//   wayline_jni_content_pictures <root>
#include <stdio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../Extras/shop_fixtures.h"
#include "Engine/Managers/Layer.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace {

const uint32 kDuskId = 31, kRoadsterId = 21;

uint64 NowMs() { return 1000; }

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A day colour of the scheme (0xAABBGGRR) at dusk: red and green at two
// fifths, blue at half plus 64; the alpha kept.
uint32 DuskColour(uint32 c) {
  const uint32 r = (c & 0xFF) * 2 / 5, g = (c >> 8 & 0xFF) * 2 / 5, b = (c >> 16 & 0xFF) / 2 + 64;
  return (c & 0xFF000000u) | b << 16 | g << 8 | r;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// The content file: the body (its first 64 bytes the header's place), the
// info block and the trailer, the header of kind, id and major version.
std::string ContentFile(std::string body, uint32 kind, uint32 id, int16 major, const std::string& info) {
  const int64 offset = int64(body.size());
  body += info;
  body.append(reinterpret_cast<const char*>(&offset), 8);
  body += "INFO";
  Products::TContentHeader h;
  h.contentType = kind;
  h.contentId = id;
  h.majorVersion = major;
  h.contentSize = int64(body.size());
  uint8 header[64];
  EncodeContentHeader(h, header);
  body.replace(0, 64, reinterpret_cast<const char*>(header), 64);
  return body;
}

// The protoc text form of bytes.
std::string Escaped(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
  }
  return out;
}

// The Dusk scheme's file as the layer manager saves it.
bool DuskScheme(const std::string& work, std::string& bytes) {
  if (tq7PRegistries::Init() != 1 || _PThickLineShared::StartUp() != 1) return false;
  TLayerHost host;
  host.clockMs = &NowMs;
  host.resourceBase = Wide(work);
  host.resourceBaseWrite = Wide(work);
  TLayerHost::Current() = &host;
  bool ok = InitLayersDefaultData();
  if (ok) {
    CLayerMgr manager(&host);
    ok = manager.Init(true);
    for (uint32 n = 0; ok && n < CLayerMgr::eLayerCount; ++n)
      for (uint32 kind = CLayer::eColor0; kind <= CLayer::eColor3; ++kind)
        if (CLayerProperty* day = manager.Layers()[n].At(kind, 0))
          if (day->currentValue.type == CValue::eUnsigned) day->currentValue.a = DuskColour(day->currentValue.a);
    const std::string path = work + "Dusk.lgd";
    ok = ok && manager.GetColorScheme().Save(tq7ApiImpl::TStringImpl(Wide(path).c_str()), true) == 0;
    bytes = ok ? shop_test::ReadFile(path) : std::string();
    remove(path.c_str());
    ok = ok && bytes.size() > 100;
  }
  ReleaseLayersDefaultData();
  TLayerHost::Current() = nullptr;
  _PThickLineShared::ShutDown();
  tq7PRegistries::Shutdown();
  return ok;
}

// The car's preview: a red body with two black wheels on white.
bool Preview(std::string& png) {
  const int32 w = 40, h = 24;
  tq7POffscreen image;
  if (!image.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 4)) return false;
  for (int32 y = 0; y < h; ++y) {
    uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
    for (int32 x = 0; x < w; ++x) {
      uint32 c = 0xFFFFFFFFu;  // bytes R, G, B, A from the lowest
      if (y >= 6 && y < 17 && x >= 3 && x < 37 && (y >= 11 || (x >= 10 && x < 30))) c = 0xFF2020E0u;
      const int32 dl = (x - 11) * (x - 11) + (y - 18) * (y - 18), dr = (x - 29) * (x - 29) + (y - 18) * (y - 18);
      if (dl <= 16 || dr <= 16) c = 0xFF000000u;
      for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8(c >> (8 * k));
    }
  }
  std::vector<uint8> buf(size_t(w) * h * 8 + 4096);
  uint32 size = uint32(buf.size());
  if (!tq7SavePNGToMemory(buf.data(), size, image)) return false;
  png.assign(reinterpret_cast<const char*>(buf.data()), size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <root>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  if (tq7Platform::Init(0) != 1) return 1;
  std::string scheme, png;
  bool ok = DuskScheme(root + "/", scheme) && Preview(png);
  if (ok) {
    const std::string dusk = shop_test::Record("name { language: \"eng\" text: \"Dusk\" }", "InfoData");
    // (The scheme's own header is kept: kind 2, major version 1.)
    ok = !dusk.empty() && WriteBytes(root + "/Dusk.content", ContentFile(scheme, 2, kDuskId, 1, dusk));
  }
  if (ok) {
    const std::string info = shop_test::Record(
        "name { language: \"eng\" text: \"Roadster\" } image { format: 1 bytes: \"" + Escaped(png) + "\" }",
        "InfoData");
    std::error_code error;
    std::filesystem::create_directories(root + "/phone/Data/CarModels", error);
    ok = !info.empty() && WriteBytes(root + "/roadster_preview.png", png) &&
         WriteBytes(root + "/phone/Data/CarModels/Roadster_21.3dm",
                    ContentFile(std::string(64, '\0') + std::string(200, 'c'), 1, kRoadsterId, 2, info));
  }
  tq7Platform::Shutdown(0);
  if (!ok) fprintf(stderr, "%s: could not write the content under %s\n", argv[0], root.c_str());
  return ok ? 0 : 1;
}
