// Test-side interposition of the system calls the downloader's port layer
// makes. The test programs are linked with --wrap for these calls: while a
// port is installed, calls on the descriptor it owns (and opens of the paths
// it claims) go to it, and while a clock is installed the monotonic clock and
// the pauses are its own; every other call reaches the system unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <termios.h>

namespace flashferry::sim {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t now_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;
};

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual bool claims(const char* path) const = 0;
  virtual bool owns(int fd) const = 0;
  virtual int open(const char* path, int flags) = 0;  // descriptor, or -1 with errno
  virtual int close(int fd) = 0;
  virtual int get_attributes(int fd, termios* t) = 0;
  virtual int set_attributes(int fd, const termios* t) = 0;
  virtual int flush_input(int fd) = 0;
  // 1 ready, 0 not ready within timeout_ms, -1 error.
  virtual int wait(int fd, bool for_write, int timeout_ms) = 0;
  virtual ssize_t read(int fd, void* buf, size_t len) = 0;
  virtual ssize_t write(int fd, const void* buf, size_t len) = 0;
};

// The system's own calls, for ports that keep most of them.
class PosixPortIo : public PortIo {
 public:
  int open(const char* path, int flags) override;
  int close(int fd) override;
  int get_attributes(int fd, termios* t) override;
  int set_attributes(int fd, const termios* t) override;
  int flush_input(int fd) override;
  int wait(int fd, bool for_write, int timeout_ms) override;
  ssize_t read(int fd, void* buf, size_t len) override;
  ssize_t write(int fd, const void* buf, size_t len) override;
};

// The system's monotonic clock and pauses.
class MonotonicClock : public Clock {
 public:
  uint64_t now_ms() override;
  void sleep_ms(uint32_t ms) override;
};

// The system's monotonic clock, adding up the seconds its pauses really took.
class PauseMeter : public MonotonicClock {
 public:
  void sleep_ms(uint32_t ms) override;
  double paused = 0;
};

// Installs a port and/or a clock (nullptr removes it).
void set_port_io(PortIo* io);
void set_clock(Clock* clock);

}  // namespace flashferry::sim
