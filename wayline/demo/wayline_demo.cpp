// Starts the navigation platform the way the engine does (static data holder,
// every platform member in order), renders a CVG icon at two sizes through the
// shared renderer into PNG files, prints where they went and the engine's
// memory peak, and shuts the platform down. Usage: wayline_demo [output folder]
#include <cstdio>
#include <string>

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Startup/StaticData.h"
#include "cvg_util.h"
#include "cvg_scenes.h"

using namespace cvgtest;

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  if (CStaticData::Create(nullptr) != 1) {
    std::fprintf(stderr, "platform start failed\n");
    return 1;
  }
  std::printf("platform started: %s\n", tq7Platform::IsInitialized() ? "yes" : "no");
  int rc = 0;
  {
    CCVGRenderer* renderer = CCVGRenderer::GetShared();
    if (!renderer) {
      std::fprintf(stderr, "no shared CVG renderer after start-up\n");
      CStaticData::Destroy();
      return 1;
    }
    CCVGMgr mgr(renderer);
    Writer w(2);
    const Scene scene = Scenes()[0];
    w.Size(scene.w, scene.h);
    scene.write(w);
    w.Eof();
    Bytes file = w.File();
    tq7POffscreen bitmap;
    bitmap.Create(1, 1, 32, 0, 1);
    for (int size : {48, 192}) {
      tq7PBinMem* s = NewStream(file);
      const float wanted[2] = {float(size), float(size)};
      if (!mgr.RenderCVG(bitmap, *s, wanted)) {
        std::fprintf(stderr, "rendering at %d failed\n", size);
        rc = 1;
      } else {
        std::string name = folder + "/cvg_icon_" + std::to_string(size);
        DumpPng(name, bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(),
                bitmap.GetLineSize());
        std::printf("CVG icon %dx%d: %s.png\n", bitmap.GetWidth(), bitmap.GetHeight(),
                    name.c_str());
      }
      delete s;
    }
    std::printf("engine memory peak: %u bytes\n", tq7Platform::Get()->GetMemMgr()->GetPeak());
  }
  CStaticData::Destroy();
  std::printf("platform shut down: %s\n", tq7Platform::IsInitialized() ? "no" : "yes");
  return rc;
}
