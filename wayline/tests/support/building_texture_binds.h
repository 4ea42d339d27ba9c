// The building pass's textures: binding the wall or the shade texture is
// written into the fake renderer's events ("bind walls", "bind shades") and
// succeeds as a test says.
#pragma once
#include "support/vbo_fakes.h"

namespace wayline_test {

struct BuildingTextureBinds : IBuildingTextures {
  vbo_test::FakeVBORenderer* r = nullptr;
  bool walls = true, shades = true;
  bool BindWalls() override { return r->events.push_back("bind walls"), walls; }
  bool BindShades() override { return r->events.push_back("bind shades"), shades; }
};

}  // namespace wayline_test
