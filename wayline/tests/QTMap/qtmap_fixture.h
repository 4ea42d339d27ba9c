// A temporary storage root with the test town written into it, and a scene
// that opens maps from it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "platform_fixture.h"

class TownTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char tmpl[] = "/tmp/wayline_townXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root = tmpl;
  }
  void TearDown() override {
    scene.reset();
    std::system(("rm -rf " + root).c_str());
    PlatformTest::TearDown();
  }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // Writes the town and makes the scene.
  void Write(const mapwriter::TownOptions& o = mapwriter::TownOptions()) {
    town.reset(new mapwriter::Town(o));
    folder = town->WriteTo(root);
    if (!scene) scene.reset(new CMapScene(Wide(root).c_str()));
  }
  CQTMapMgr* Open(uint32 id = 7) { return scene->GetMultiMapMgr().CreateMap(id); }
  // Frames of the map until every visible tile's header is read (the test
  // reads the headers the frame asks for, as the loader would).
  static void Settle(CQTMapMgr* map, const CMapController& view) {
    bool allLoaded = false;
    for (int pass = 0; pass < 10 && !allLoaded; ++pass) {
      ASSERT_TRUE(map->Culling(allLoaded, view));
      for (CQTreeNode* n : map->GetVisibleTiles())
        if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
    }
    ASSERT_TRUE(allLoaded);
  }
  // Nodes of the visible tiles that carry the collected mark.
  static uint32 LabelledNodes(CQTMapMgr* map) {
    uint32 marked = 0;
    for (CQTreeNode* n : map->GetVisibleTiles()) {
      CNodTileData* nodes = n->GetNodes();
      for (uint32 type = 0; nodes && type < CNodTileData::kTypes; ++type)
        for (uint32 i = 0; i < nodes->GetNodeCount(type); ++i)
          marked += (nodes->GetNodes(type)[i].flags & kNF_Labelled) != 0;
    }
    return marked;
  }
  // Rewrites bytes of a file of the online folder.
  void Patch(const std::string& name, size_t at, const mapwriter::Bytes& bytes) {
    std::fstream f(folder + name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void WriteFile(const std::string& name, const mapwriter::Bytes& bytes) {
    std::ofstream f(folder + name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string ZoneName(uint32 zone) const {
    return std::to_string(town->options.mapId) + "_" + std::to_string(zone) + ".dat1";
  }
  std::string MapName() const {
    char n[32];
    std::snprintf(n, sizeof n, "%u_%u.map", town->options.mapId, town->options.version);
    return n;
  }

  std::string root, folder;
  std::unique_ptr<mapwriter::Town> town;
  std::unique_ptr<CMapScene> scene;
};

// The town written and opened.
class OpenTownTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    Write();
    map = Open();
    ASSERT_NE(nullptr, map);
  }
  CQTMapMgr* map = nullptr;
};
