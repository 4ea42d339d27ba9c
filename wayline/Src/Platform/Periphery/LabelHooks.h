// The line labeller's projection record, the string-operation data hooks,
// the account user-name query and the world map's square record.
#pragma once
#include <CommonUiListener.h>

#include "Engine/Camera/3DCamera.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/stl/deque.h"

struct TLabelProjection {
  int32 origin[2] = {0, 0};
  int32 origin32[2] = {0, 0};
  int32 eyeOffset[2] = {0, 0};
  float scale = 0;
  float inverseScale = 0;
  float inverseScale32 = 0;
  float scaleBy32 = 0;
  bool scaleChanged = false;
  C3DCamera* camera = nullptr;

  void Set(C3DCamera* cam, const int32 originPoint[2]);
  // local: x in longitude-scaled map units, y in map units against the map's
  // y axis, relative to the origin.
  void ToScreen(const float local[2], int32 screen[2]) const;
  void ToScreenF(const float local[2], float screen[2]) const;

 private:
  void CameraPoint(const float local[2], int32 out[2]) const;
};

bool TQ7StrOpsLoadData();
void TQ7StrOpsFreeData();


// The listener the application's top-level controller holds (null until
// the application sets one).
void TQ7SetCommonUIListener(tq7Api::ITQ7CommonUIListener* listener);
tq7ApiImpl::TStringImpl GetUserAccountNameString(int32 provider);

// Items of the square lists. The first two kinds are polymorphic; an
// observer, when set, is told of each destruction with the item's kind.
struct TSquareItem {
  static void (*s_destroyed)(int32 kind);
  explicit TSquareItem(int32 k) : kind(k) {}
  TSquareItem(const TSquareItem&) = default;
  TSquareItem& operator=(const TSquareItem&) = default;
  virtual ~TSquareItem() {
    if (s_destroyed) s_destroyed(kind);
  }
  int32 kind;
};
struct TSquareLine : TSquareItem {
  TSquareLine() : TSquareItem(1) {}
  int32 words[16] = {};
};
struct TSquareArea : TSquareItem {
  TSquareArea() : TSquareItem(2) {}
  int32 words[19] = {};
};
struct TSquareName {
  int32 words[3] = {0, 0, 0};
  tq7PWString name;
  int32 tail[5] = {0, 0, 0, 0, 0};
};

class CSquareData {
 public:
  enum : uint32 { kInitialFlags = 0x7FFE0000 };
  CSquareData() {}
  // Members go in reverse order: the names first, the first line list last.

  uint32 flags = kInitialFlags;
  tq7std::deque<TSquareLine> lines1;
  tq7std::deque<TSquareArea> areas1;
  tq7std::deque<TSquareArea> areas2;
  tq7std::deque<TSquareLine> lines2;
  tq7std::deque<TSquareName> names;
  int32 trailing[3] = {0, -1, 0};
};
