#include <binder/MemoryHeapBase.h>

#include <sys/mman.h>
#include <unistd.h>

namespace android {

MemoryHeapBase::MemoryHeapBase(size_t size, uint32_t flags, const char* name)
    : mFlags(flags), mName(name ? name : "MemoryHeapBase") {
  if (size == 0) return;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = (size + page - 1) / page * page;
  if (mapped < size) return;  // overflow
  int fd = memfd_create(mName.c_str(), MFD_CLOEXEC);
  if (fd < 0) return;
  if (ftruncate(fd, static_cast<off_t>(mapped)) != 0) {
    close(fd);
    return;
  }
  void* base = MAP_FAILED;
  if (!(flags & DONT_MAP_LOCALLY)) {
    int prot = PROT_READ | ((flags & READ_ONLY) ? 0 : PROT_WRITE);
    base = mmap(nullptr, mapped, prot, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
      close(fd);
      return;
    }
  }
  mFD = fd;
  mSize = mapped;
  mBase = base;
}

MemoryHeapBase::~MemoryHeapBase() {
  if (mBase != MAP_FAILED) munmap(mBase, mSize);
  if (mFD >= 0) close(mFD);
}

}  // namespace android
