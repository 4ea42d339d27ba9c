// Process set-up of the navigation engine's harnesses: the platform record
// with the stream registries, the scratch folder as both storage roots, and
// a log that keeps nothing (readers log every refusal).
#pragma once
#include <string>

#include "Platform/Logger.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "fuzz_support.h"

namespace fuzz {

class QuietLog : public tq7PLogInterface {
 public:
  void Write(int32, const char*, uint32) override {}
  int32 GetMinLevel() override { return 0; }
};

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Once per process; returns the scratch folder.
inline const std::string& WaylinePlatform() {
  static const bool ready = [] {
    FUZZ_CHECK(tq7Platform::Init(0) == 1);
    static QuietLog quiet;
    tq7Platform::Get()->GetLogger()->SetHook(&quiet);
    FUZZ_CHECK(tq7PRegistries::Init() == 1);
    std::u16string root = Wide(ScratchDir());
    FUZZ_CHECK(tq7PSystem::Get()->SetPaths(root.c_str(), uint32(root.size()), false, root.c_str(),
                                           uint32(root.size()), false) == 1);
    return true;
  }();
  (void)ready;
  return ScratchDir();
}

}  // namespace fuzz
