// Values fixed by the modem chip's boot ROM and by the download agent. The
// downloader and the test-side modem simulator both take them from here.
#pragma once
#include <cstdint>

namespace flashferry::chip {

// Start handshake: each byte is answered by its bitwise inverse.
inline constexpr uint8_t kStartSequence[4] = {0x5C, 0x3A, 0xC5, 0xA3};

// Watchdog.
inline constexpr uint32_t kWatchdogModeReg = 0xA0030000;
inline constexpr uint16_t kWatchdogOff = 0x2210;

// Hardware code register and the code of the chip that needs the
// external-memory set-up program.
inline constexpr uint32_t kHwCodeReg = 0x80000008;
inline constexpr uint16_t kHwCodeNeedsEpp = 0x3050;

// Real-time clock registers (16 bit).
inline constexpr uint32_t kRtcBbpu = 0xA0710000;     // busy flag, power hold
inline constexpr uint16_t kRtcBusy = 0x0040;
inline constexpr uint32_t kRtcReg08 = 0xA0710008;
inline constexpr uint32_t kRtcReg0C = 0xA071000C;
inline constexpr uint32_t kRtcReg10 = 0xA0710010;
inline constexpr uint32_t kRtcPowerKey1Reg = 0xA0710050;
inline constexpr uint32_t kRtcPowerKey2Reg = 0xA0710054;
inline constexpr uint32_t kRtcProtectReg = 0xA0710068;
inline constexpr uint32_t kRtcCommitReg = 0xA0710074;
inline constexpr uint16_t kPowerKey1 = 0x6E21;
inline constexpr uint16_t kPowerKey2 = 0x9B47;
inline constexpr uint16_t kUnlock1 = 0x4C1D;
inline constexpr uint16_t kUnlock2 = 0xE793;
inline constexpr uint16_t kPowerHold = 0x0081;

// Memory remap register (32 bit).
inline constexpr uint32_t kRemapReg = 0xA0510000;

// Boot-ROM commands.
inline constexpr uint8_t kCmdRead16 = 0xA2;
inline constexpr uint8_t kCmdWrite16 = 0xD2;
inline constexpr uint8_t kCmdRead32 = 0xD1;
inline constexpr uint8_t kCmdWrite32 = 0xD4;
inline constexpr uint8_t kCmdJumpDa = 0xD5;
inline constexpr uint8_t kCmdSendDa = 0xD7;
inline constexpr uint8_t kCmdSendEpp = 0xD9;

// External-memory set-up program constants.
inline constexpr uint32_t kEppParamAddr = 0x7000C000;
inline constexpr uint32_t kEppParamRoom = 0x1000;
inline constexpr uint32_t kDaSigLength = 256;

// Download-agent protocol bytes.
inline constexpr uint8_t SYNC_CHAR = 0xC0;
inline constexpr uint8_t ACK = 0x5A;
inline constexpr uint8_t NACK = 0xA5;
inline constexpr uint8_t CONT_CHAR = 0x69;
inline constexpr uint8_t STOP_CHAR = 0x96;
inline constexpr uint8_t kRxDrainByte = 0xE1;
inline constexpr uint8_t kBbTypeA = 0x8B;
inline constexpr uint8_t kBbTypeB = 0x8E;
inline constexpr uint8_t kFlashDevSerialNor = 7;

// Download-agent commands.
inline constexpr uint8_t DA_READ_CBR_INFO = 0x52;
inline constexpr uint8_t DA_CREATE_CBR = 0x53;
inline constexpr uint8_t DA_FORMAT_HB = 0x55;
inline constexpr uint8_t DA_DOWNLOAD_BLOADER_CMD = 0x51;
inline constexpr uint8_t DA_FORMAT_CBR = 0x56;
inline constexpr uint8_t DA_ERASE_KAPRA_INFO = 0x5B;
inline constexpr uint8_t DA_BOOTLOADER_FEATURE = 0xB6;
inline constexpr uint8_t DA_SET_MEM_BLOCK = 0xD3;
inline constexpr uint8_t DA_WRITE_CMD = 0xD5;

// Agent error codes with a meaning of their own.
inline constexpr uint32_t kErrNoCbr = 3152;
inline constexpr uint32_t kErrRetransmitFirst = 3061;
inline constexpr uint32_t kErrRetransmitLast = 3064;
inline constexpr uint32_t kErrRetransmitDrain = 3065;

// Size of the agent's report after flash detection, in bytes.
inline constexpr uint32_t kDaReportBytes = 164;

// Flash-table record sizes.
inline constexpr uint32_t kNorTableRecord = 36;
inline constexpr uint32_t kNandTableRecord = 52;

// Image block framing.
inline constexpr uint32_t kFileInfoSize = 56;
inline constexpr uint16_t kBlockTypeBootLoaderInfo = 1;
inline constexpr uint16_t kBlockTypeCbrInfo = 0x20E;
inline constexpr uint32_t kFileTypePrimaryKapra = 256;
inline constexpr uint32_t kFileTypeBootCert = 1280;
inline constexpr uint32_t kLoadAddressMask = 0x07FFFFFF;

}  // namespace flashferry::chip
