// Profiling, thread and file helpers of the camera utilities.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utils/Timers.h>

namespace NSVcam {
namespace Utils {

// Measures from construction; print_overtime logs when more than limitMs
// milliseconds have passed and then answers true.
class CamProfile {
 public:
  CamProfile(const char* function, const char* owner);
  bool print_overtime(int64_t limitMs, const char* fmt, ...) const
      __attribute__((format(printf, 3, 4)));
  nsecs_t elapsed() const;

 private:
  std::string mFunction;
  std::string mOwner;
  nsecs_t mStart;
};

// Policy 0 is the normal time-sharing policy with priority as the nice value.
bool setThreadPriority(int policy, int priority);

// Creates every missing directory of the path with the mode.
bool makePath(const char* path, uint32_t mode);

bool saveBufToFile(const char* fileName, const unsigned char* buf, size_t size);

}  // namespace Utils
}  // namespace NSVcam
