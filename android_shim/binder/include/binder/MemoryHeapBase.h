// Shared memory heap: an anonymous memory file of the given size mapped
// MAP_SHARED. A heap that could not be created has getHeapID() == -1 and
// getBase() == MAP_FAILED.
#pragma once
#include <sys/mman.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utils/RefBase.h>

namespace android {

class MemoryHeapBase : public virtual RefBase {
 public:
  enum {
    READ_ONLY = 0x00000001,
    DONT_MAP_LOCALLY = 0x00000100,
    NO_CACHING = 0x00000200,
  };

  MemoryHeapBase(size_t size, uint32_t flags = 0, const char* name = nullptr);
  ~MemoryHeapBase() override;

  int getHeapID() const { return mFD; }
  void* getBase() const { return mBase; }
  size_t getSize() const { return mSize; }
  uint32_t getFlags() const { return mFlags; }
  const char* getName() const { return mName.c_str(); }

 private:
  int mFD = -1;
  size_t mSize = 0;
  void* mBase = MAP_FAILED;
  uint32_t mFlags = 0;
  std::string mName;
};

}  // namespace android
