// The satellite squares in memory: the pool of loaded squares that every
// visible-square list shares. A loaded square holds its decoded image (until
// its texture is made), its texture and its terrain mesh record. The pool
// reuses the least recently used free entry among the last ten and grows by
// ten entries only when those ten are all in use; a table sorted by square
// key counts the lists that reference each square. Engine thread only.
#pragma once
#include <vector>

#include "Engine/MapRes/WorldMap/ElevationMesh.h"
#include "Platform/Database/mru_lru_list.h"
#include "Platform/Imaging/Offscreen.h"

// The renderer's texture deletion, as the satellite squares need it.
class ISatTextures {
 public:
  enum : uint32 { kNoTexture = 0xFFFFFFFFu };
  virtual void DeleteTexture(uint32 id) = 0;

 protected:
  ~ISatTextures() {}
};

struct TSquareData {
  tq7POffscreen Image;  // 16 bits per pixel; empty once the texture exists
  uint32 bInUse = 0;
  uint32 nTexIndex = ISatTextures::kNoTexture;
  uint32 nWidth = 0, nHeight = 0;
  TElvSquareMesh Mesh{nullptr};
};

// An entry of a visible-square list.
struct TSquare {
  enum : uint32 {
    kNeeded = 1,
    kWestCopy = 2,
    kEastCopy = 4,
    kPending = 8,
    kNoImage = 16,
    kSubstitute = 32,
    kFar = 64,
    kTerrainBits = 0xFFFF0000u,
  };
  uint64 nKey = 0;
  uint32 nFlags = 0;
  TSquareData* pData = nullptr;
};

class TSquareDataProvider : public mru_lru_list<TSquareData> {
 public:
  struct TRef {
    uint64 key;
    TSquareData* data;
    uint32 count;
  };
  enum : uint32 { kReserved = 10, kTableCapacity = 40 };

  TSquareDataProvider(tq7PElevationMeshMgr* meshMgr, ISatTextures* textures);
  ~TSquareDataProvider() override;

  int CanRecycle(TSquareData* e) override { return IsFree(e) ? 1 : 0; }
  uint32 GrowStep() override { return 10; }
  static bool IsFree(const TSquareData* e) { return e->bInUse == 0; }

  // The entries of the layer's start; false when they cannot be made.
  bool Reserve() { return SetCapacity(kReserved, true) != 0; }
  // Frees every entry (their textures too) and the reference table.
  void Empty();

  // The square's entry, found (one more reference) or taken from the free
  // ones; null when the pool cannot grow. A taken entry keeps what it held.
  TSquareData* Acquire(uint64 key, bool& found);
  // One reference less; the last one frees the entry: its texture always,
  // its image and mesh record too with dropImage.
  void Release(uint64 key, TSquareData* e, bool dropImage);
  // Every entry not in use loses its image, texture and mesh record.
  void EmptyUnused();
  // After a GL context loss: the referenced entries forget their textures.
  void ForgetTextures();

  uint32 References(uint64 key) const;
  const std::vector<TRef>& Table() const { return m_refs; }

 private:
  std::vector<TRef>::iterator Find(uint64 key);
  void DeleteTexture(TSquareData& e);
  void Drop(TSquareData& e);

  tq7PElevationMeshMgr* m_pMeshMgr;
  ISatTextures* m_pTextures;
  std::vector<TRef> m_refs;
};
