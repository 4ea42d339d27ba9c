// A list of places a test holds: its owner deletes it (a release, which a
// screen makes when it lets the list go, leaves it be).
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Periphery/ApiList.h"

namespace wayline_test {

struct HeldPlaceList : tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark, tq7Api::ILandmarkList> {
  void Release() override {}
};

}  // namespace wayline_test
