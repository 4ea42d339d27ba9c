#include "serial.h"

#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace flashferry {
namespace {

// Attributes read at the last speed change, written back on close.
termios g_saved_attributes{};
bool g_have_saved_attributes = false;

struct WaitResult {
  bool status_error = false;
  size_t moved = 0;
};

// The readiness wait on the one descriptor: 1 ready, 0 not within
// timeout_ms, -1 error. A hang-up or error shows up in the following transfer.
int wait_ready(int fd, bool for_write, int timeout_ms) {
  pollfd p{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  const uint64_t deadline = tick_ms() + static_cast<uint64_t>(timeout_ms);
  for (;;) {
    const uint64_t now = tick_ms();
    const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
    const int r = ::poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    return r == 0 ? 0 : 1;
  }
}

// One readiness wait of at most timeout_ms, then one transfer.
WaitResult wait_and_transfer(int fd, bool for_write, uint8_t* buf, size_t len, int timeout_ms) {
  WaitResult r;
  const int ready = wait_ready(fd, for_write, timeout_ms);
  if (ready < 0) {
    r.status_error = true;
    return r;
  }
  if (ready == 0) return r;
  const ssize_t n = for_write ? ::write(fd, buf, len) : ::read(fd, buf, len);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return r;
    r.status_error = true;
    return r;
  }
  r.moved = static_cast<size_t>(n);
  return r;
}

WaitResult wait_and_read(int fd, uint8_t* buf, size_t len, int timeout_ms) {
  return wait_and_transfer(fd, false, buf, len, timeout_ms);
}

WaitResult wait_and_write(int fd, const uint8_t* buf, size_t len, int timeout_ms) {
  return wait_and_transfer(fd, true, const_cast<uint8_t*>(buf), len, timeout_ms);
}

int recv_impl(int handle, uint8_t* buffer, uint32_t length, const char* name) {
  const uint64_t start = tick_ms();
  uint32_t total = 0;
  while (total < length) {
    const WaitResult r = wait_and_read(handle, buffer + total, length - total, kComWaitMs);
    if (r.status_error) {
      log_printf("ERROR : %s() ReadFile fail.\n", name);
      return COM_FAILED;
    }
    total += static_cast<uint32_t>(r.moved);
    if (tick_ms() - start > 4999) {
      log_printf("ERROR : %s() read timeout.\n", name);
      break;
    }
  }
  if (total == 0) {
    log_printf("ERROR : %s() read length is 0.\n", name);
    return COM_NOTHING_RECEIVED;
  }
  if (total < length) {
    log_printf("ERROR : %s() total_bytes_read != len.\n", name);
    return COM_FAILED;
  }
  return COM_OK;
}

}  // namespace

uint64_t tick_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
void sleep_ms(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void report_errno(const char* func) { log_printf("func=%s. errno=%d", func, errno); }

void com_device_path(int port_number, char* out, size_t out_size) {
  if (static_cast<unsigned>(port_number) <= 255u) {
    std::snprintf(out, out_size, "/dev/ttyACM%d", port_number);
  } else {
    std::snprintf(out, out_size, "/dev/ttyACM0");
  }
}

int com_open(int* handle, uint32_t baudrate, int port_number) {
  log_printf("[com] Opening the communication port: baudrate=%u\n", baudrate);
  char path[64];
  com_device_path(port_number, path, sizeof(path));
  return com_open_path(handle, baudrate, path);
}

int com_open_path(int* handle, uint32_t baudrate, const char* path) {
  log_printf("[com] Opening the communication device path: %s\n", path);
  *handle = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_SYNC);
  if (*handle < 0) {
    report_errno("open");
    return COM_FAILED;
  }
  termios t{};
  if (tcgetattr(*handle, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB | PARODD);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 5;
    if (tcsetattr(*handle, TCSANOW, &t) != 0) log_printf("[com] Set tty attributes error\n");
  } else {
    report_errno("tcgetattr");
  }
  com_change_baudrate(*handle, baudrate);
  return COM_OK;
}

int com_close(int* handle) {
  log_printf("[com] Closing the communication port\n");
  if (*handle < 0) {
    *handle = 0;
    return 0;
  }
  if (g_have_saved_attributes) tcsetattr(*handle, TCSANOW, &g_saved_attributes);
  ::close(*handle);
  return 0;
}

speed_t com_speed_for(uint32_t baudrate) {
  switch (baudrate) {
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 921600: return B921600;
    default: return B9600;
  }
}

int com_change_baudrate(int handle, uint32_t baudrate) {
  log_printf("[com] Changing baudrate of the communication port: baudrate=%u\n", baudrate);
  termios t{};
  if (tcgetattr(handle, &g_saved_attributes) == 0) {
    g_have_saved_attributes = true;
    t = g_saved_attributes;
  }
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  const speed_t speed = com_speed_for(baudrate);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  tcflush(handle, TCIFLUSH);
  if (tcsetattr(handle, TCSANOW, &t) != 0) log_printf("[com] Set tty attributes error\n");
  return 0;
}

int com_send_data(int handle, const uint8_t* data, uint32_t length) {
  // A non-blocking descriptor may take a block in several writes; they all
  // share the one 5-second wait.
  const uint64_t start = tick_ms();
  uint32_t written = 0;
  while (written < length) {
    const uint64_t elapsed = tick_ms() - start;
    if (elapsed >= static_cast<uint64_t>(kComWaitMs)) break;
    const WaitResult r = wait_and_write(handle, data + written, length - written,
                                        kComWaitMs - static_cast<int>(elapsed));
    if (r.status_error) {
      log_printf("ERROR : com_send_data() COM_STATUS_ERROR\n");
      return COM_FAILED;
    }
    written += static_cast<uint32_t>(r.moved);
  }
  if (written == 0 && length != 0) {
    log_printf("ERROR : com_send_data() num_bytes_written == 0\n");
    return COM_NOTHING_WRITTEN;
  }
  if (written != length) {
    log_printf("ERROR : com_send_data() num_bytes_written != len\n");
    return COM_FAILED;
  }
  return COM_OK;
}

int com_send_byte(int handle, uint8_t value) { return com_send_data(handle, &value, 1); }

int com_send_word(int handle, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return com_send_data(handle, b, 2);
}

int com_send_dword(int handle, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return com_send_data(handle, b, 4);
}

int com_recv_data(int handle, uint8_t* buffer, uint32_t length) {
  return recv_impl(handle, buffer, length, "com_recv_data");
}

int com_recv_data_chk_len(int handle, uint8_t* buffer, uint32_t length) {
  return recv_impl(handle, buffer, length, "com_recv_data_chk_len");
}

int com_recv_byte(int handle, uint8_t* out) {
  uint8_t b = 0;
  const int r = com_recv_data(handle, &b, 1);
  if (r == COM_OK) *out = b;
  return r;
}

int com_recv_word(int handle, uint16_t* out) {
  uint8_t b[2];
  const int r = com_recv_data(handle, b, 2);
  if (r == COM_OK) *out = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return r;
}

int com_recv_dword(int handle, uint32_t* out) {
  uint8_t b[4];
  const int r = com_recv_data(handle, b, 4);
  if (r == COM_OK) {
    *out = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
  }
  return r;
}

int com_recv_byte_without_retry(int handle, uint8_t* out) {
  uint8_t b = 0;
  const WaitResult r = wait_and_read(handle, &b, 1, kComWaitMs);
  if (r.status_error) {
    log_printf("ERROR : com_recv_byte_without_retry() ReadFile fail.\n");
    return COM_FAILED;
  }
  if (r.moved == 0) {
    log_printf("ERROR : com_recv_byte_without_retry() read length is 0.\n");
    return COM_NOTHING_RECEIVED;
  }
  if (r.moved != 1) {
    log_printf("ERROR : com_recv_data_chk_len() read length != 1.\n");
    return COM_FAILED;
  }
  *out = b;
  return COM_OK;
}

}  // namespace flashferry
