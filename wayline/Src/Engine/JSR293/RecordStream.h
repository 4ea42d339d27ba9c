// The byte form of the public preference records: single bytes and 32-bit
// values (least significant byte first, no alignment) read from an input
// buffer and written to an output buffer whose storage comes from the
// engine memory manager. The writers never grow the buffer: the caller
// sizes it first.
#pragma once
#include "Platform/TQ7Types.h"

struct TRecordInput {
  const uint8* end = nullptr;       // end of the data
  const uint8* position = nullptr;  // read position
};

struct TRecordOutput {
  uint8* start = nullptr;     // start of the storage
  uint8* limit = nullptr;     // end of the storage
  uint8* position = nullptr;  // write position
  uint8* written = nullptr;   // end of the written data
};

struct TRecordStream {
  TRecordInput* input = nullptr;
  TRecordOutput* output = nullptr;
};

// False at the end of the data (the value and position are kept).
bool ReadRecordByte(TRecordStream& s, uint8& value);
// False with fewer than 4 bytes left (the value and position are kept).
bool ReadRecordUInt32(TRecordStream& s, uint32& value);
// False at the limit.
bool WriteRecordByte(TRecordStream& s, uint8 value);
// False with fewer than 4 bytes of room.
bool WriteRecordUInt32(TRecordStream& s, uint32 value);
// The storage to size + extra bytes with its limit at size: size 0 frees
// it; the write position and the end of the data keep their offsets but
// not beyond the new limit (the end not beyond the write position). A
// failed reallocation frees the old storage, clears the buffer and answers
// false.
bool ResizeRecordBuffer(TRecordOutput& b, uint32 size, uint32 extra);
