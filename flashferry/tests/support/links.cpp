#include "links.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace flashferry::sim {

namespace {
// Far above any descriptor the process really holds.
constexpr int kFakeFd = 1 << 24;
}

bool PtyPort::claims(const char* path) const {
  if (path == slave_path) return true;
  return !device_prefix.empty() && std::strncmp(path, device_prefix.c_str(), device_prefix.size()) == 0;
}

bool PtyPort::owns(int fd) const { return fd >= 0 && fd == slave_fd; }

int PtyPort::open(const char*, int flags) {
  slave_fd = PosixPortIo::open(slave_path.c_str(), flags);
  return slave_fd;
}

int PtyPort::wait(int fd, bool for_write, int timeout_ms) {
  if (clock == nullptr) return PosixPortIo::wait(fd, for_write, timeout_ms);
  const int r = PosixPortIo::wait(fd, for_write, std::min(timeout_ms, real_wait_ms));
  clock->now += r == 0 ? static_cast<uint64_t>(timeout_ms) : 1;
  return r;
}

VirtualWire::~VirtualWire() { stop(); }

void VirtualWire::start(ModemSim& sim) {
  {
    std::lock_guard<std::mutex> lock(m_);
    to_sim_.clear();
    to_host_.clear();
    pending_delay_ = 0;
    sim_waiting_ = false;
    sim_done_ = false;
    closed_ = false;
  }
  set_port_io(this);
  set_clock(this);
  thread_ = std::thread([this, &sim] {
    sim.run(*this);
    std::lock_guard<std::mutex> lock(m_);
    sim_done_ = true;
    cv_.notify_all();
  });
}

void VirtualWire::stop() {
  {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    cv_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  set_port_io(nullptr);
  set_clock(nullptr);
}

bool VirtualWire::claims(const char* path) const {
  return std::strncmp(path, "/dev/ttyACM", 11) == 0;
}

bool VirtualWire::owns(int fd) const { return fd == kFakeFd; }

int VirtualWire::open(const char* path, int) {
  opened_paths.emplace_back(path);
  if (open_failures > 0) {
    --open_failures;
    errno = ENOENT;
    return -1;
  }
  return kFakeFd;
}

int VirtualWire::close(int) {
  ++closes;
  return 0;
}

int VirtualWire::get_attributes(int, termios* t) {
  *t = attributes;
  return 0;
}

int VirtualWire::set_attributes(int, const termios* t) {
  attributes = *t;
  return 0;
}

int VirtualWire::flush_input(int) { return 0; }

int VirtualWire::wait(int, bool for_write, int timeout_ms) {
  std::unique_lock<std::mutex> lock(m_);
  if (for_write) {
    if (!never_writable) return 1;
    now_ += static_cast<uint64_t>(timeout_ms);
    return 0;
  }
  cv_.wait(lock, [this] {
    return !to_host_.empty() || (sim_waiting_ && to_sim_.empty()) || sim_done_;
  });
  if (!to_host_.empty()) {
    const uint64_t ready = to_host_.front().first;
    if (ready <= now_) return 1;
    if (ready <= now_ + static_cast<uint64_t>(timeout_ms)) {
      now_ = ready;
      return 1;
    }
  }
  now_ += static_cast<uint64_t>(timeout_ms);
  return 0;
}

ssize_t VirtualWire::read(int, void* buf, size_t len) {
  std::lock_guard<std::mutex> lock(m_);
  auto* out = static_cast<uint8_t*>(buf);
  size_t n = 0;
  while (n < len && !to_host_.empty() && to_host_.front().first <= now_) {
    out[n++] = to_host_.front().second;
    to_host_.pop_front();
  }
  if (n == 0) {
    errno = EAGAIN;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

ssize_t VirtualWire::write(int, const void* buf, size_t len) {
  std::lock_guard<std::mutex> lock(m_);
  write_sizes.push_back(len);
  if (write_chunk > 0) len = std::min(len, write_chunk);
  const auto* in = static_cast<const uint8_t*>(buf);
  to_sim_.insert(to_sim_.end(), in, in + len);
  sim_waiting_ = false;
  cv_.notify_all();
  return static_cast<ssize_t>(len);
}

uint64_t VirtualWire::now_ms() {
  std::lock_guard<std::mutex> lock(m_);
  return now_;
}

void VirtualWire::sleep_ms(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_);
  now_ += ms;
  slept_ms += ms;
}

bool VirtualWire::read(uint8_t* buf, size_t n) {
  std::unique_lock<std::mutex> lock(m_);
  for (size_t i = 0; i < n; ++i) {
    while (to_sim_.empty()) {
      if (closed_) return false;
      sim_waiting_ = true;
      cv_.notify_all();
      cv_.wait(lock);
    }
    sim_waiting_ = false;
    buf[i] = to_sim_.front();
    to_sim_.pop_front();
  }
  return true;
}

void VirtualWire::write(const uint8_t* buf, size_t n) {
  std::lock_guard<std::mutex> lock(m_);
  const uint64_t ready = std::max(now_, last_ready_) + pending_delay_;
  pending_delay_ = 0;
  last_ready_ = ready;
  for (size_t i = 0; i < n; ++i) to_host_.emplace_back(ready, buf[i]);
  cv_.notify_all();
}

void VirtualWire::delay(uint32_t ms) {
  std::lock_guard<std::mutex> lock(m_);
  pending_delay_ += ms;
}

// ------------------------------------------------------------------ pty

PtyModem::PtyModem(SimConfig cfg) : sim_(std::move(cfg)) {
  master_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_fd_ < 0 || grantpt(master_fd_) != 0 || unlockpt(master_fd_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slave_path_ = ptsname(master_fd_);
  slave_fd_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  if (slave_fd_ < 0) throw std::runtime_error("cannot open " + slave_path_);
  termios t{};
  tcgetattr(slave_fd_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_fd_, TCSANOW, &t);
}

PtyModem::~PtyModem() {
  stop();
  if (slave_fd_ >= 0) ::close(slave_fd_);
  if (master_fd_ >= 0) ::close(master_fd_);
}

void PtyModem::start() {
  thread_ = std::thread([this] { sim_.run(*this); });
}

void PtyModem::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool PtyModem::read(uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    if (in_pos_ < in_.size()) {
      const size_t k = std::min(n - got, in_.size() - in_pos_);
      std::memcpy(buf + got, in_.data() + in_pos_, k);
      in_pos_ += k;
      got += k;
      continue;
    }
    if (stop_) return false;
    pollfd p{master_fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    in_.resize(65536);
    in_pos_ = 0;
    const ssize_t k = ::read(master_fd_, in_.data(), in_.size());
    in_.resize(k > 0 ? static_cast<size_t>(k) : 0);
    if (k < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return false;
  }
  return true;
}

void PtyModem::write(const uint8_t* buf, size_t n) {
  if (pending_delay_ > 1) std::this_thread::sleep_for(std::chrono::milliseconds(pending_delay_));
  pending_delay_ = 0;
  size_t done = 0;
  while (done < n && !stop_) {
    const ssize_t k = ::write(master_fd_, buf + done, n - done);
    if (k > 0) {
      done += static_cast<size_t>(k);
    } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{master_fd_, POLLOUT, 0};
      ::poll(&p, 1, 20);
    } else {
      return;
    }
  }
}

void PtyModem::delay(uint32_t ms) { pending_delay_ += ms; }

}  // namespace flashferry::sim
