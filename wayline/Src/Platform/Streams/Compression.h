// The chunked LZMA decoder and the zlib inflate wrappers.
#pragma once
#include <zlib.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7PStream;
class LZMAChunkedDecoderPrivate;

// Decodes a sequence of chunks (5 property bytes, uint64 unpacked size, LZMA
// data with its end marker) that arrive in slices of any size.
class LZMAChunkedDecoder : public tq7Alloc {
 public:
  enum {
    kHeaderSize = 13,
    kErrorHeader = -14,
    kErrorData = -21,
  };
  // The largest dictionary a chunk may ask for.
  enum : uint32 { kMaxDictionary = 64u << 20 };

  class LZMAChunkedDecoderListener {
   public:
    virtual ~LZMAChunkedDecoderListener() {}
    virtual void ChunkBegin(const uint64& unpackedSize) = 0;
    // 0 goes on; any other value stops decoding and is returned.
    virtual int ChunkData(const void* bytes, uint32 size) = 0;
    virtual void ChunkEnd() = 0;
  };

  explicit LZMAChunkedDecoder(LZMAChunkedDecoderListener* listener);
  virtual ~LZMAChunkedDecoder();
  LZMAChunkedDecoder(const LZMAChunkedDecoder&) = delete;
  LZMAChunkedDecoder& operator=(const LZMAChunkedDecoder&) = delete;

  // Consumes what it can; size becomes the number of bytes consumed.
  // 0, kErrorHeader, kErrorData or the listener's error.
  int Decode(const uint8* data, uint32& size);
  void Reset();
  bool IsInChunk() const;

 private:
  LZMAChunkedDecoderPrivate* m_pPrivate;
};

// A zlib inflate stream of the engine memory manager; null when none.
typedef z_stream* tq7PZStream;

enum : uint32 { TQ7_ZLIB_PIECE = 102400 };

// One-call inflation of zlib data; dstSize is the room on entry and the
// decoded size on return.
bool ZLibUncompress(const void* src, uint32 srcSize, void* dst, uint32& dstSize, int mode,
                    int* zlibResult);
// autoHeader: zlib or gzip data (window bits 47); else raw deflate (-15).
// A stream that exists is reset for new data.
bool ZLibStreamBegin(tq7PZStream& handle, bool autoHeader);
// One step without flushing: srcSize / dstSize become the bytes consumed and
// produced. A step that uses up its input before the compressed data ends
// succeeds: more may follow (see ZLibStreamEnded).
bool ZLibStreamInflate(tq7PZStream& handle, const void* src, uint32& srcSize, void* dst, uint32& dstSize);
// Inflates the input into out in pieces of at most TQ7_ZLIB_PIECE bytes, up
// to the end of the compressed data; srcSize becomes the bytes consumed.
// Input that ends before the compressed data does is not an error here: a
// caller that handed over the whole stream asks ZLibStreamEnded.
bool ZLibStreamInflateToStream(tq7PZStream& handle, const void* src, uint32& srcSize, tq7PStream& out);
// The compressed data's end (with its check value) has been inflated since
// the stream began; false without a stream.
bool ZLibStreamEnded(const tq7PZStream& handle);
void ZLibStreamEnd(tq7PZStream& handle);
// The same steps under the names the online readers use: ZLibInflateInit
// (zlibOrGzip: zlib and gzip headers detected, else raw deflate; an
// existing stream is reset), ZLibInflate (one step; the lengths are the room
// on entry and the bytes consumed and produced on return) and ZLibInflateEnd.
inline bool ZLibInflateInit(tq7PZStream& handle, bool zlibOrGzip) { return ZLibStreamBegin(handle, zlibOrGzip); }
inline bool ZLibInflate(tq7PZStream& handle, const void* src, uint32& srcSize, void* dst, uint32& dstSize) {
  return ZLibStreamInflate(handle, src, srcSize, dst, dstSize);
}
inline void ZLibInflateEnd(tq7PZStream& handle) { ZLibStreamEnd(handle); }
