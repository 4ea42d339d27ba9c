/*
 * Decodes LZMA chunks and zlib streams that arrive piece by piece, taking memory for both from the
 * engine's allocator through small callbacks. LZMAChunkedDecoder::Decode loops over its input:
 * Begin reads a chunk header and sizes the dictionary, then data is decoded into that dictionary
 * and handed to the listener straight from it. The zlib calls share a handle that ZLibStreamBegin
 * creates or resets, the inflate calls advance and ZLibStreamEnd frees. Both sides report how much
 * input they consumed, and the caller offers the rest again.
 */
#include "Platform/Streams/Compression.h"

#include <cstring>
#include <new>

extern "C" {
#include "LzmaDec.h"
}

#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

namespace {

// TQ7Alloc is given a 32-bit size, so a larger request must fail here: cut to 32 bits, 0x100000010
// bytes would become a block of 16.
void* SzAlloc(void*, size_t size) { return size > 0xFFFFFFFFu ? nullptr : TQ7Alloc(uint32(size)); }
void SzFree(void*, void* address) {
  if (address) TQ7Free(address);
}
ISzAlloc g_szAlloc = {&SzAlloc, &SzFree};

voidpf ZAlloc(voidpf, uInt items, uInt size) {
  // The product is formed in 64 bits because two 32-bit factors can overflow 32 bits and yield a
  // block that is too small.
  uint64 bytes = uint64(items) * size;
  return bytes > 0xFFFFFFFFu ? Z_NULL : TQ7Alloc(uint32(bytes));
}
void ZFree(voidpf, voidpf address) {
  if (address) TQ7Free(address);
}

// A zlib stream and whether its end has been inflated; the handle points at
// the stream, the first member.
struct TZStreamHolder {
  z_stream z;
  bool ended;
};

// Works only on streams made by ZLibStreamBegin, and only while z stays at the start of the
// holder.
TZStreamHolder& Holder(z_stream* z) { return *reinterpret_cast<TZStreamHolder*>(z); }

// Notes an inflate result: the stream's end once reached stays reached.
int Noted(z_stream* z, int r) {
  if (r == Z_STREAM_END) Holder(z).ended = true;
  return r;
}

uint64 LoadLE64(const uint8* p) {
  uint64 v = 0;
  // Goes from the highest byte down, so the result does not depend on the machine's byte order: 00
  // 10 followed by six zero bytes gives 4096.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

class LZMAChunkedDecoderPrivate : public tq7Alloc {
 public:
  explicit LZMAChunkedDecoderPrivate(LZMAChunkedDecoder::LZMAChunkedDecoderListener* l)
      : inChunk(false), unpackSize(0), listener(l), allocated(false) {
    LzmaDec_Construct(&state);
  }
  virtual ~LZMAChunkedDecoderPrivate() { FreeState(); }

  // May be called at any time, also twice: the flag guards the free, and the state is left
  // constructed and empty for the next Begin.
  void FreeState() {
    if (allocated) LzmaDec_Free(&state, &g_szAlloc);
    allocated = false;
    LzmaDec_Construct(&state);
  }

  // The properties with the dictionary bounded by what the chunk can use: a
  // window larger than the chunk's data is never referenced.
  int Begin(const uint8* header) {
    // Works on a copy, since the dictionary size is rewritten below and the header belongs to the
    // caller. The header must have all kHeaderSize bytes: 5 of properties and 8 of size.
    uint8 props[LZMA_PROPS_SIZE];
    std::memcpy(props, header, LZMA_PROPS_SIZE);
    uint64 size = LoadLE64(header + LZMA_PROPS_SIZE);
    uint32 dict = uint32(props[1]) | uint32(props[2]) << 8 | uint32(props[3]) << 16 | uint32(props[4]) << 24;
    // With 10000 bytes of data a 1 MiB dictionary shrinks to 10000; with 100 bytes it shrinks to
    // 4096, the floor used here.
    uint64 useful = size < 4096 ? 4096 : size;
    if (dict > useful) dict = uint32(useful);
    // The limit applies after the shrinking, so a chunk that names 128 MiB but holds 1 MiB of data
    // is still accepted.
    if (dict > LZMAChunkedDecoder::kMaxDictionary) return LZMAChunkedDecoder::kErrorHeader;
    for (int i = 0; i < 4; ++i) props[1 + i] = uint8(dict >> (8 * i));
    FreeState();
    // Unsupported properties and a lack of memory both end here and give the same error.
    if (LzmaDec_Allocate(&state, props, LZMA_PROPS_SIZE, &g_szAlloc) != SZ_OK) {
      LzmaDec_Construct(&state);
      return LZMAChunkedDecoder::kErrorHeader;
    }
    allocated = true;
    LzmaDec_Init(&state);
    unpackSize = size;
    inChunk = true;
    listener->ChunkBegin(size);
    return 0;
  }

  bool inChunk;
  uint64 unpackSize;
  LZMAChunkedDecoder::LZMAChunkedDecoderListener* listener;
  CLzmaDec state;
  bool allocated;
};

LZMAChunkedDecoder::LZMAChunkedDecoder(LZMAChunkedDecoderListener* listener)
    : m_pPrivate(new LZMAChunkedDecoderPrivate(listener)) {}

LZMAChunkedDecoder::~LZMAChunkedDecoder() { delete m_pPrivate; }

bool LZMAChunkedDecoder::IsInChunk() const { return m_pPrivate && m_pPrivate->inChunk; }

void LZMAChunkedDecoder::Reset() {
  if (!m_pPrivate) return;
  m_pPrivate->unpackSize = 0;
  m_pPrivate->inChunk = false;
  m_pPrivate->FreeState();
}

int LZMAChunkedDecoder::Decode(const uint8* data, uint32& size) {
  LZMAChunkedDecoderPrivate* d = m_pPrivate;
  if (size == 0) return 0;
  uint32 left = size;
  uint32 consumed = 0;
  int result = 0;
  if (!d || !data) {
    size = 0;
    return kErrorHeader;
  }
  for (;;) {
    if (!d->inChunk) {
      // A partial header is not kept: its bytes count as unconsumed, and the caller must pass them
      // again together with what follows.
      if (left < kHeaderSize) break;
      result = d->Begin(data + consumed);
      if (result != 0) break;
      consumed += kHeaderSize;
      left -= kHeaderSize;
    }
    CLzmaDec& st = d->state;
    // The dictionary is used as a ring. Once full, output starts again at its front, over data the
    // listener has already been given.
    if (st.dicPos == st.dicBufSize) st.dicPos = 0;
    SizeT start = st.dicPos;
    SizeT room = st.dicBufSize - st.dicPos;
    SizeT limit = st.dicBufSize;
    ELzmaFinishMode finish = LZMA_FINISH_ANY;
    // The last part of a chunk must stop at its announced size and look for the end marker there.
    // With a 4096-byte dictionary and 10000 bytes to unpack, full passes yield 4096, 4096 and then
    // 1808 with LZMA_FINISH_END.
    if (d->unpackSize <= room) {
      limit = st.dicPos + SizeT(d->unpackSize);
      finish = LZMA_FINISH_END;
    }
    SizeT inLen = left;
    ELzmaStatus status;
    if (LzmaDec_DecodeToDic(&st, limit, data + consumed, &inLen, finish, &status) != SZ_OK) {
      result = kErrorData;
      break;
    }
    uint32 produced = uint32(st.dicPos - start);
    consumed += uint32(inLen);
    left -= uint32(inLen);
    d->unpackSize -= produced;
    if (produced) {
      // The bytes lie inside the dictionary, so the listener can use them only during the call.
      // Its input is already counted as consumed if it stops the decoding here.
      int r = d->listener->ChunkData(st.dic + start, produced);
      if (r != 0) {
        result = r;
        break;
      }
    }
    bool ended = status == LZMA_STATUS_FINISHED_WITH_MARK;
    if (ended) {
      TQ7_ASSERT_TEXT(d->unpackSize == 0, "!unpackSize");
      d->unpackSize = 0;
      // The dictionary is released between chunks; the next header brings its own properties. The
      // loop goes on if input is left, as another chunk may follow directly.
      d->FreeState();
      d->inChunk = false;
      d->listener->ChunkEnd();
    }
    if (left == 0) break;
    if (!ended && (produced == 0 || inLen == 0)) break;
  }
  size = consumed;
  return result;
}

bool ZLibUncompress(const void* src, uint32 srcSize, void* dst, uint32& dstSize, int mode, int* zlibResult) {
  (void)mode;
  if (!src || !dst) {
    TQ7_ASSERT_TEXT(false, "pSrcBuff != NULL && pDstBuff != NULL");
    return false;
  }
  // zlib's length type can be wider than uint32, so the size passes through a local. It is written
  // back on failure too.
  uLongf out = dstSize;
  int r = uncompress(static_cast<Bytef*>(dst), &out, static_cast<const Bytef*>(src), srcSize);
  dstSize = uint32(out);
  if (zlibResult) *zlibResult = r;
  return r == Z_OK;
}

bool ZLibStreamBegin(tq7PZStream& handle, bool autoHeader) {
  // 47 is the 15-bit window plus 32, which makes zlib detect the header kind; a negative value
  // means no header at all.
  const int bits = autoHeader ? 47 : -15;
  if (handle) {
    Holder(handle).ended = false;
    return inflateReset2(handle, bits) == Z_OK;
  }
  void* raw = TQ7Alloc(sizeof(TZStreamHolder));
  if (!raw) return false;
  // Value initialization zeroes the stream, including the input fields that inflateInit2 reads.
  TZStreamHolder* holder = new (raw) TZStreamHolder();
  z_stream* z = &holder->z;
  z->zalloc = &ZAlloc;
  z->zfree = &ZFree;
  if (inflateInit2(z, bits) != Z_OK) {
    TQ7Free(raw);
    return false;
  }
  handle = z;
  return true;
}

namespace {
// Z_BUF_ERROR only says that no progress was possible with what was given.
bool IsInflateError(int r) { return r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR; }
}  // namespace

bool ZLibStreamInflate(tq7PZStream& handle, const void* src, uint32& srcSize, void* dst, uint32& dstSize) {
  if (!handle) {
    srcSize = dstSize = 0;
    return false;
  }
  handle->next_in = static_cast<Bytef*>(const_cast<void*>(src));
  handle->avail_in = srcSize;
  handle->next_out = static_cast<Bytef*>(dst);
  handle->avail_out = dstSize;
  int r = Noted(handle, inflate(handle, Z_NO_FLUSH));
  // zlib leaves the unused amounts in the avail fields: of 1000 bytes given with 200 left, 800
  // were consumed.
  srcSize -= handle->avail_in;
  dstSize -= handle->avail_out;
  return !IsInflateError(r);
}

bool ZLibStreamInflateToStream(tq7PZStream& handle, const void* src, uint32& srcSize, tq7PStream& out) {
  const uint32 total = srcSize;
  // Cleared first, so that the early returns report nothing consumed.
  srcSize = 0;
  if (!handle) return false;
  tq7PTempBuffer piece(TQ7_ZLIB_PIECE);
  if (!piece.Get()) return false;
  handle->next_in = static_cast<Bytef*>(const_cast<void*>(src));
  handle->avail_in = total;
  bool ok = true;
  for (;;) {
    uInt inBefore = handle->avail_in;
    handle->next_out = static_cast<Bytef*>(piece.Get());
    handle->avail_out = TQ7_ZLIB_PIECE;
    int r = Noted(handle, inflate(handle, Z_NO_FLUSH));
    uint32 produced = TQ7_ZLIB_PIECE - handle->avail_out;
    if (IsInflateError(r)) {
      ok = false;
      break;
    }
    if (produced && out.Write(piece.Get(), produced) != produced) {
      ok = false;
      break;
    }
    // The compressed data may end before the input does: bytes after its
    // end are left unconsumed. A full piece may leave more output pending.
    if (r == Z_STREAM_END) break;
    if (produced == 0 && handle->avail_in == inBefore) break;
    // Used-up input ends the loop only if the piece was not filled. After exactly 102400 bytes
    // another pass asks for pending output; if there is none, it makes no progress and the test
    // above ends the loop.
    if (handle->avail_in == 0 && produced < TQ7_ZLIB_PIECE) break;
  }
  srcSize = total - handle->avail_in;
  return ok;
}

bool ZLibStreamEnded(const tq7PZStream& handle) { return handle && Holder(handle).ended; }

void ZLibStreamEnd(tq7PZStream& handle) {
  if (!handle) return;
  // Must precede the free, as zlib returns its inner state through the callbacks stored in the
  // stream. The handle is also the address of the whole holder, so freeing it frees both.
  inflateEnd(handle);
  TQ7Free(handle);
  handle = nullptr;
}
