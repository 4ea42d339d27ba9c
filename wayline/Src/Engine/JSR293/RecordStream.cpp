/*
 * Moves bytes and 32-bit values between a record stream and its buffers, checking the room before
 * touching anything, so a refused call changes nothing. Writers advance the position and then
 * raise the end of the written data through MarkWritten. ResizeRecordBuffer must have given the
 * output its storage first, as a null position is refused.
 */
#include "Engine/JSR293/RecordStream.h"

#include "Platform/TQ7MemMgr.h"

bool ReadRecordByte(TRecordStream& s, uint8& value) {
  TRecordInput* in = s.input;
  if (!in || !in->position || in->position >= in->end) return false;
  value = *in->position++;
  return true;
}

bool ReadRecordUInt32(TRecordStream& s, uint32& value) {
  TRecordInput* in = s.input;
  if (!in || !in->position || in->end - in->position < 4) return false;
  const uint8* p = in->position;
  // The bytes 78 56 34 12 (hex) give 0x12345678, whatever the byte order of the processor.
  value = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
  in->position += 4;
  return true;
}

namespace {

void MarkWritten(TRecordOutput& out) {
  // Moves forward only: overwriting earlier bytes does not shorten the data.
  if (out.written < out.position) out.written = out.position;
}

}  // namespace

bool WriteRecordByte(TRecordStream& s, uint8 value) {
  TRecordOutput* out = s.output;
  if (!out || !out->position || out->position >= out->limit) return false;
  *out->position++ = value;
  MarkWritten(*out);
  return true;
}

bool WriteRecordUInt32(TRecordStream& s, uint32 value) {
  TRecordOutput* out = s.output;
  if (!out || !out->position || out->limit - out->position < 4) return false;
  for (int i = 0; i < 4; ++i) *out->position++ = uint8(value >> (8 * i));
  MarkWritten(*out);
  return true;
}

bool ResizeRecordBuffer(TRecordOutput& b, uint32 size, uint32 extra) {
  tq7PMemMgr* mm = tq7PMemMgr::Get();
  if (size == 0) {
    if (b.start) mm->Free(b.start);
    b = TRecordOutput();
    return true;
  }
  if (b.start && uint32(b.limit - b.start) == size) return true;
  // Summed in 64 bits, since 0xFFFFFFFF + 1 would wrap to 0 in 32.
  const uint64 total = uint64(size) + extra;
  if (total > 0xFFFFFFFFu) return false;
  // Offsets are taken before Realloc, which may move the block and leave the old pointers
  // dangling.
  const uint32 position = b.start ? uint32(b.position - b.start) : 0;
  const uint32 written = b.start ? uint32(b.written - b.start) : 0;
  uint8* grown = static_cast<uint8*>(mm->Realloc(b.start, uint32(total)));
  if (!grown) {
    // The old storage is still held: it goes with the buffer.
    if (b.start) mm->Free(b.start);
    b = TRecordOutput();
    return false;
  }
  b.start = grown;
  b.limit = grown + size;
  b.position = grown + (position < size ? position : size);
  b.written = grown + written;
  // This holds when growing too: from 100 to 200 bytes with position 10 and written 80, written
  // becomes 10.
  if (b.written > b.position) b.written = b.position;
  return true;
}
