#include <vistra/vcam/Utils.h>
#include <vistra/vlog.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace NSVcam {
namespace Utils {

CamProfile::CamProfile(const char* function, const char* owner)
    : mFunction(function ? function : ""), mOwner(owner ? owner : ""),
      mStart(systemTime(SYSTEM_TIME_MONOTONIC)) {}

nsecs_t CamProfile::elapsed() const { return systemTime(SYSTEM_TIME_MONOTONIC) - mStart; }

bool CamProfile::print_overtime(int64_t limitMs, const char* fmt, ...) const {
  const nsecs_t ms = ns2ms(elapsed());
  if (ms <= limitMs) return false;
  char text[256] = "";
  if (fmt) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
  }
  __vlog_buf_printf(ANDROID_LOG_DEBUG, "vcam/CamProfile", "[%s::%s] %s (%lld ms)",
                    mOwner.c_str(), mFunction.c_str(), text, static_cast<long long>(ms));
  return true;
}

bool setThreadPriority(int policy, int priority) {
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  if (policy == SCHED_OTHER) {
    sched_param param{};
    if (sched_setscheduler(tid, SCHED_OTHER, &param) != 0) return false;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), priority) == 0;
  }
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, policy, &param) == 0;
}

bool makePath(const char* path, uint32_t mode) {
  if (!path || !*path) return false;
  std::string p(path);
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i != p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool saveBufToFile(const char* fileName, const unsigned char* buf, size_t size) {
  if (!fileName || (!buf && size)) return false;
  int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == size;
}

}  // namespace Utils
}  // namespace NSVcam
