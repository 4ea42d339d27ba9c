// Serial port layer: a raw terminal with byte, word, double-word and block
// transfers, each bounded by a 5-second readiness wait. Multi-byte values
// travel most significant byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <termios.h>

namespace flashferry {

// Transfer codes.
inline constexpr int COM_OK = 0;
inline constexpr int COM_NOTHING_RECEIVED = 1;
inline constexpr int COM_NOTHING_WRITTEN = 2;
inline constexpr int COM_FAILED = 3;

inline constexpr int kComWaitMs = 5000;

uint64_t tick_ms();
void sleep_ms(uint32_t ms);
void report_errno(const char* func);

// Path of the device for a port number: "/dev/ttyACM%d" for 0..255, else port 0.
void com_device_path(int port_number, char* out, size_t out_size);

int com_open(int* handle, uint32_t baudrate, int port_number);
int com_open_path(int* handle, uint32_t baudrate, const char* path);
int com_close(int* handle);
int com_change_baudrate(int handle, uint32_t baudrate);
// The terminal speed constant a rate is set with (9600 for unsupported rates).
speed_t com_speed_for(uint32_t baudrate);

int com_send_data(int handle, const uint8_t* data, uint32_t length);
int com_send_byte(int handle, uint8_t value);
int com_send_word(int handle, uint16_t value);
int com_send_dword(int handle, uint32_t value);

int com_recv_data(int handle, uint8_t* buffer, uint32_t length);
int com_recv_data_chk_len(int handle, uint8_t* buffer, uint32_t length);
int com_recv_byte(int handle, uint8_t* out);
int com_recv_word(int handle, uint16_t* out);
int com_recv_dword(int handle, uint32_t* out);
int com_recv_byte_without_retry(int handle, uint8_t* out);

}  // namespace flashferry
