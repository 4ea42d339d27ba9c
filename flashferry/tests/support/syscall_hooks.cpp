/*
 * Sends each wrapped call either to the installed PortIo or Clock or on to the system through the
 * linker's __real_ symbols. Calls on a descriptor are decided by port_for, open by the path, and
 * the time calls by g_clock alone. PosixPortIo and MonotonicClock are the way back: they call the
 * __real_ names, so a port or clock built on them does not enter the hooks again.
 */
#include "syscall_hooks.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

extern "C" {
// With --wrap=open the linker binds calls of open to __wrap_open and __real_open to the system's
// function; the same holds for each name below.
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
int __real_tcgetattr(int fd, termios* t);
int __real_tcsetattr(int fd, int actions, const termios* t);
int __real_tcflush(int fd, int queue);
int __real_poll(pollfd* fds, nfds_t n, int timeout);
ssize_t __real_read(int fd, void* buf, size_t len);
ssize_t __real_write(int fd, const void* buf, size_t len);
int __real_clock_gettime(clockid_t id, timespec* ts);
int __real_nanosleep(const timespec* req, timespec* rem);
}

namespace flashferry::sim {
namespace {

// Borrowed pointers: nothing here deletes them, so an installed object must stay alive until it is
// replaced or removed.
std::atomic<PortIo*> g_io{nullptr};
std::atomic<Clock*> g_clock{nullptr};

// Loads the pointer once, so the object asked for ownership is also the one returned, even if
// another thread installs a different port meanwhile. Null means the call belongs to the system.
PortIo* port_for(int fd) {
  PortIo* io = g_io.load();
  return io != nullptr && io->owns(fd) ? io : nullptr;
}

}  // namespace

void set_port_io(PortIo* io) { g_io = io; }
void set_clock(Clock* clock) { g_clock = clock; }

int PosixPortIo::open(const char* path, int flags) { return __real_open(path, flags); }
int PosixPortIo::close(int fd) { return __real_close(fd); }
int PosixPortIo::get_attributes(int fd, termios* t) { return __real_tcgetattr(fd, t); }
int PosixPortIo::set_attributes(int fd, const termios* t) {
  return __real_tcsetattr(fd, TCSANOW, t);
}
int PosixPortIo::flush_input(int fd) { return __real_tcflush(fd, TCIFLUSH); }
int PosixPortIo::wait(int fd, bool for_write, int timeout_ms) {
  pollfd p{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  for (;;) {
    const int r = __real_poll(&p, 1, timeout_ms);
    // A signal ends poll early with EINTR; waiting again keeps that from reaching the caller as an
    // error.
    if (r < 0 && errno == EINTR) continue;
    return r < 0 ? -1 : r;
  }
}
ssize_t PosixPortIo::read(int fd, void* buf, size_t len) { return __real_read(fd, buf, len); }
ssize_t PosixPortIo::write(int fd, const void* buf, size_t len) {
  return __real_write(fd, buf, len);
}

// Calling clock_gettime here would land in the hook, which asks the installed clock for now_ms,
// and recurse without end.
uint64_t MonotonicClock::now_ms() {
  timespec ts{};
  __real_clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void MonotonicClock::sleep_ms(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the unslept remainder in ts when a signal interrupts it, so the next round
  // sleeps only what is left.
  while (__real_nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void PauseMeter::sleep_ms(uint32_t ms) {
  const auto t0 = std::chrono::steady_clock::now();
  MonotonicClock::sleep_ms(ms);
  // Adds the measured time, which can exceed ms because the system may wake the thread late.
  paused += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace flashferry::sim

using flashferry::sim::Clock;
using flashferry::sim::PortIo;

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    // A mode_t narrower than int is promoted when passed through the ellipsis, so it is fetched as
    // int.
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  PortIo* io = flashferry::sim::g_io.load();
  // No descriptor exists yet, so the path decides; the port gets no mode.
  if (io != nullptr && io->claims(path)) return io->open(path, flags);
  return __real_open(path, flags, mode);
}

int __wrap_close(int fd) {
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->close(fd);
  return __real_close(fd);
}

int __wrap_tcgetattr(int fd, termios* t) {
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->get_attributes(fd, t);
  return __real_tcgetattr(fd, t);
}

int __wrap_tcsetattr(int fd, int actions, const termios* t) {
  // The port is not told when the change should apply, so actions is dropped.
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->set_attributes(fd, t);
  return __real_tcsetattr(fd, actions, t);
}

int __wrap_tcflush(int fd, int queue) {
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->flush_input(fd);
  return __real_tcflush(fd, queue);
}

int __wrap_poll(pollfd* fds, nfds_t n, int timeout) {
  // Only a poll of a single descriptor can reach the port; larger sets go to the system whole.
  if (n == 1) {
    if (PortIo* io = flashferry::sim::port_for(fds[0].fd)) {
      const bool for_write = (fds[0].events & POLLOUT) != 0;
      const int r = io->wait(fds[0].fd, for_write, timeout);
      // The port's wait knows one direction, so a request with POLLOUT is treated as a write and
      // reports only POLLOUT. A timeout or error leaves revents at 0.
      fds[0].revents = r > 0 ? static_cast<short>(for_write ? POLLOUT : POLLIN) : 0;
      return r;
    }
  }
  return __real_poll(fds, n, timeout);
}

ssize_t __wrap_read(int fd, void* buf, size_t len) {
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->read(fd, buf, len);
  return __real_read(fd, buf, len);
}

ssize_t __wrap_write(int fd, const void* buf, size_t len) {
  if (PortIo* io = flashferry::sim::port_for(fd)) return io->write(fd, buf, len);
  return __real_write(fd, buf, len);
}

int __wrap_clock_gettime(clockid_t id, timespec* ts) {
  Clock* c = flashferry::sim::g_clock.load();
  // Other clock ids, such as CLOCK_REALTIME, keep the system's time even with a clock installed.
  if (c == nullptr || id != CLOCK_MONOTONIC) return __real_clock_gettime(id, ts);
  const uint64_t ms = c->now_ms();
  // Splits milliseconds into both fields: 12345 becomes 12 s and 345000000 ns.
  ts->tv_sec = static_cast<time_t>(ms / 1000);
  ts->tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return 0;
}

int __wrap_nanosleep(const timespec* req, timespec* rem) {
  Clock* c = flashferry::sim::g_clock.load();
  if (c == nullptr) return __real_nanosleep(req, rem);
  // 1 s and 500000000 ns become 1500 ms; a part below one millisecond is cut off.
  c->sleep_ms(static_cast<uint32_t>(req->tv_sec * 1000 + req->tv_nsec / 1000000));
  if (rem != nullptr) *rem = timespec{};
  return 0;
}

}  // extern "C"
