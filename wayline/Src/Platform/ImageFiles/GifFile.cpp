// GIF reader: the first image of a GIF87a or GIF89a file, with its own LZW
// decoder over the whole file held in memory.
#include <cstdio>
#include <cstring>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/ImageFiles/ImageFilesCommon.h"

using namespace imagefiles;

namespace {
// kPadding is the run of zero bytes kept behind the file's data, so that reads just past its end
// stay inside the block. kMaxCodes is the number of codes that 12 bits can hold. kMaxIndexBytes
// bounds the file size as well as the pixel count, so the size fits an int32 and adding kPadding
// cannot wrap a uint32.
enum : uint32 { kPadding = 256, kMaxCodes = 4096, kMaxIndexBytes = 0x10000000u };

int32 SetError(TGifInfo& info, int32 number, const char* text) {
  std::snprintf(info.error, sizeof info.error, "error (%d) %s", number, text);
  return number;
}

FILE* OpenGif(const wchar* path) {
  char narrow[1024];
  if (!NarrowPath(path, narrow, sizeof narrow)) return nullptr;
  return std::fopen(narrow, "rb");
}

// The screen descriptor's and the colour tables' part of both passes.
struct Screen {
  bool is89;
  int32 width, height, bits, colorCount;
  uint8 packed, background, aspect;
};

void GreyRamp(TGifInfo& info) {
  for (int i = 0; i < 256; ++i) info.palette[i][0] = info.palette[i][1] = info.palette[i][2] = uint8(i);
  info.paletteCount = 256;
}

void Describe(TGifInfo& info, const Screen& s, bool interlaced) {
  std::snprintf(info.description, sizeof info.description,
                "GIF%s, %dx%d, %d bits per pixel, %sinterlaced.  (%d bytes)", s.is89 ? "89" : "87",
                info.width, info.height, s.bits, interlaced ? "" : "non-", info.fileSize);
}

// Reads bytes from a block with its end known.
struct Cursor {
  const uint8* p;
  const uint8* end;
  // Compares the bytes left with n instead of forming p + n, which could point outside the block.
  // It relies on p not having passed end, since a negative difference would turn into a huge
  // unsigned one.
  bool Has(uint32 n) const { return uint64(end - p) >= n; }
};

// The LZW decoder of one image.
class Lzw {
 public:
  // The three tables belong to the caller and must outlive the decoder. prefix and suffix hold
  // kMaxCodes entries; stack needs one more, because a chain may fill kMaxCodes places before its
  // first literal is pushed.
  Lzw(uint32* prefix, uint32* suffix, uint32* stack) : m_prefix(prefix), m_suffix(suffix), m_stack(stack) {}

  // Decodes into info's buffer; data are the joined sub-blocks.
  void Decode(const uint8* data, uint64 dataBytes, int32 minCodeSize, int32 w, int32 h,
              bool interlaced, TGifInfo& info) {
    std::memset(m_prefix, 0, kMaxCodes * 4);
    std::memset(m_suffix, 0, kMaxCodes * 4);
    if (minCodeSize < 1 || minCodeSize > 11) return;
    // With minCodeSize 8 the clear code is 256, the end code 257 and the first free entry 258;
    // codes start 9 bits wide and limit is 512.
    const uint32 clear = 1u << minCodeSize, end = clear + 1, firstFree = clear + 2;
    // Literals are the codes below the clear code.
    const uint32 literalMax = clear - 1;
    const int32 initSize = minCodeSize + 1;
    int32 codeSize = initSize;
    uint32 limit = 1u << codeSize, nextFree = firstFree;
    const uint64 endBit = dataBytes * 8;
    uint64 bit = 0;
    int64 oldCode = -1;
    uint32 firstChar = 0;
    m_w = w;
    m_h = h;
    m_x = 0;
    m_row = 0;
    m_pass = interlaced ? 0 : -1;
    m_info = &info;
    m_written = 0;
    const uint64 total = uint64(w) * uint32(h);
    auto next = [&](uint32& code) {
      // Codes are packed from the low bit up. A 12-bit code that starts at bit 7 of a byte reaches
      // over 19 bits, hence three bytes. A 9-bit code at bit 9 is read from byte 1 and shifted
      // right by 1. Too few bits left ends the decoding.
      if (bit + uint32(codeSize) > endBit) return false;
      const uint8* q = data + bit / 8;
      uint32 v = uint32(q[0]) | uint32(q[1]) << 8;
      if (codeSize >= 8) v |= uint32(q[2]) << 16;
      code = (v >> (bit % 8)) & ((1u << codeSize) - 1);
      bit += uint32(codeSize);
      return true;
    };
    uint32 code;
    while (m_written < total && next(code)) {
      if (code == end) break;
      if (code == clear) {
        // The tables are not wiped here: resetting nextFree is enough, as a code above it is
        // refused and a slot is written again before it can be looked up.
        codeSize = initSize;
        limit = 1u << codeSize;
        nextFree = firstFree;
        oldCode = -1;
        continue;
      }
      if (oldCode < 0) {
        // The first code after a clear is a literal.
        if (code > literalMax) break;
        firstChar = code;
        Put(uint8(code));
        oldCode = code;
        continue;
      }
      // A code above the next free one cannot be in a sound stream.
      if (code > nextFree) break;
      const uint32 inCode = code;
      uint32 sp = 0;
      uint32 c = code;
      // This code names the entry that is about to be made: the previous string plus its own first
      // character. That character goes on the stack first so that it comes out last. With oldCode
      // and firstChar 5 and nextFree 258, code 258 puts the pixels 5, 5 and is then stored as
      // prefix 5, suffix 5.
      if (c == nextFree) {
        m_stack[sp++] = firstChar;
        c = uint32(oldCode);
      }
      while (c > literalMax) {
        if (sp >= kMaxCodes || c >= kMaxCodes) return;
        m_stack[sp++] = m_suffix[c];
        c = m_prefix[c];
      }
      firstChar = c;
      m_stack[sp++] = firstChar;
      while (sp > 0 && m_written < total) Put(uint8(m_stack[--sp]));
      // A full table takes no new entries until the next clear code.
      if (nextFree < kMaxCodes) {
        // The new entry is the previous string followed by the first character of the present one,
        // so it can be made only after the chain has been walked.
        m_prefix[nextFree] = uint32(oldCode);
        m_suffix[nextFree] = firstChar;
        ++nextFree;
        // Storing entry 511 makes nextFree 512, and the next code is read with 10 bits. At 12 bits
        // the width stays.
        if (nextFree >= limit && codeSize < 12) {
          ++codeSize;
          limit <<= 1;
        }
      }
      oldCode = inCode;
    }
  }

 private:
  void Put(uint8 index) {
    if (m_row < m_h) m_info->pixels[int64(m_info->stride) * m_row + m_x] = index;
    ++m_written;
    if (++m_x < m_w) return;
    m_x = 0;
    if (m_pass < 0) {
      ++m_row;
      return;
    }
    static const int32 kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    // Passes that have no row in a low image are stepped over. With five rows the order is 0, 4,
    // 2, 1, 3: row 0 plus 8 is past the end, so the next pass starts at 4, and so on.
    m_row += kStep[m_pass];
    while (m_row >= m_h && m_pass < 3) {
      ++m_pass;
      m_row = kStart[m_pass];
    }
  }
  uint32* m_prefix;
  uint32* m_suffix;
  uint32* m_stack;
  int32 m_w = 0, m_h = 0, m_x = 0, m_row = 0, m_pass = -1;
  uint64 m_written = 0;
  TGifInfo* m_info = nullptr;
};

bool ReadScreen(Cursor& c, Screen& s, TGifInfo& info, int32& err) {
  if (!c.Has(13) || (std::memcmp(c.p, "GIF87a", 6) && std::memcmp(c.p, "GIF89a", 6))) {
    err = SetError(info, 3, "not a GIF file");
    return false;
  }
  s.is89 = c.p[4] == '9';
  s.width = c.p[6] | c.p[7] << 8;
  s.height = c.p[8] | c.p[9] << 8;
  s.packed = c.p[10];
  s.background = c.p[11];
  s.aspect = c.p[12];
  c.p += 13;
  s.bits = (s.packed & 7) + 1;
  s.colorCount = 1 << s.bits;
  if (s.aspect && !s.is89) {
    err = SetError(info, 3, "corrupt GIF file (screen descriptor)");
    return false;
  }
  // Entries beyond the colour table stay black, so a larger index still has a defined colour.
  std::memset(info.palette, 0, sizeof info.palette);
  if (s.packed & 0x80) {
    uint32 n = uint32(s.colorCount) * 3;
    if (!c.Has(n)) {
      err = SetError(info, 3, "corrupt GIF file (screen descriptor)");
      return false;
    }
    std::memcpy(info.palette, c.p, n);
    c.p += n;
    info.paletteCount = s.colorCount;
  } else {
    GreyRamp(info);
  }
  return true;
}

// An image descriptor after its 0x2C: size and flags; a local colour
// table replaces the palette. The cursor moves past both.
struct ImageDesc {
  int32 w, h;
  bool interlaced;
};
// The caller must have checked that nine bytes are left. The first four, the image's position on
// the screen, are not used: the image is decoded at its own size.
ImageDesc ReadImageDesc(Cursor& c, TGifInfo& info) {
  ImageDesc d{c.p[4] | c.p[5] << 8, c.p[6] | c.p[7] << 8, (c.p[8] & 0x40) != 0};
  const uint8 packed = c.p[8];
  c.p += 9;
  if (packed & 0x80) {
    uint32 n = (1u << ((packed & 7) + 1)) * 3;
    uint32 have = c.Has(n) ? n : uint32(c.end - c.p);
    std::memset(info.palette, 0, sizeof info.palette);
    std::memcpy(info.palette, c.p, have);
    info.paletteCount = int32(n / 3);
    c.p += have;
  }
  return d;
}

// Skips sub-blocks up to and including the empty one (or the end).
void SkipSubBlocks(Cursor& c) {
  // Ends for damaged data too: each round takes at least the length byte, and a length past the
  // end is cut to what is left.
  while (c.p < c.end) {
    uint8 n = *c.p++;
    if (!n) return;
    c.p += c.Has(n) ? n : uint32(c.end - c.p);
  }
}

// Where the GIF bytes come from: a file, or a block of the caller's.
struct Source {
  const wchar* path;
  const uint8* data;
  uint32 size;
};

// Reads the whole file (or copies the caller's bytes) into a zero-padded
// block; the decoder joins sub-blocks in place.
uint8* ReadWhole(const Source& src, TGifInfo& info, int32& err) {
  // The returned block is the caller's to free with TQ7Free. info.fileSize is set along the way
  // and marks where the data ends and the padding begins. A null path together with null data ends
  // as error 4.
  if (!src.path) {
    if (!src.data || src.size > kMaxIndexBytes) {
      err = SetError(info, 4, "GIF data read failed");
      return nullptr;
    }
    info.fileSize = int32(src.size);
    uint8* block = static_cast<uint8*>(TQ7Alloc(src.size + kPadding));
    if (!block) {
      err = SetError(info, 4, "GIF data read failed");
      return nullptr;
    }
    std::memcpy(block, src.data, src.size);
    std::memset(block + src.size, 0, kPadding);
    return block;
  }
  FILE* f = OpenGif(src.path);
  if (!f) {
    err = SetError(info, 2, "can't open file");
    return nullptr;
  }
  // size stays -1 when seeking fails, so one test covers a failed seek, a failed ftell and a file
  // that is too large.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::rewind(f);
  if (size < 0 || uint64(size) > kMaxIndexBytes) {
    std::fclose(f);
    err = SetError(info, 4, "GIF data read failed");
    return nullptr;
  }
  info.fileSize = int32(size);
  uint8* block = static_cast<uint8*>(TQ7Alloc(uint32(size) + kPadding));
  if (!block) {
    std::fclose(f);
    err = SetError(info, 4, "GIF data read failed");
    return nullptr;
  }
  std::memset(block, 0, uint32(size) + kPadding);
  bool ok = std::fread(block, 1, size_t(size), f) == size_t(size);
  std::fclose(f);
  if (!ok) {
    TQ7Free(block);
    err = SetError(info, 4, "GIF data read failed");
    return nullptr;
  }
  return block;
}
// Walks the blocks up to the first image descriptor without decoding pixels. It fills in the size,
// palette and description, from which a caller can allocate the pixels for the decoding pass.
int32 GifInfoOf(const Source& src, TGifInfo& info) {
  info.error[0] = 0;
  int32 err = 0;
  uint8* block = ReadWhole(src, info, err);
  if (!block) return err;
  Cursor c{block, block + info.fileSize};
  Screen s;
  if (!ReadScreen(c, s, info, err)) {
    TQ7Free(block);
    return err;
  }
  while (true) {
    if (c.p >= c.end) {
      TQ7Free(block);
      return SetError(info, 3, "no image data found in GIF file");
    }
    uint8 b = *c.p++;
    if (b == 0x21) {
      if (c.p < c.end) ++c.p;
      SkipSubBlocks(c);
    } else if (b == 0x2C) {
      break;
    }
  }
  if (!c.Has(9)) {
    TQ7Free(block);
    return SetError(info, 3, "no image data found in GIF file");
  }
  const ImageDesc d = ReadImageDesc(c, info);
  info.width = d.w;
  info.height = d.h;
  // A pointer held here is dropped, not freed, so comment memory from an earlier decode must be
  // released before this call.
  info.comment = nullptr;
  Describe(info, s, d.interlaced);
  TQ7Free(block);
  return 0;
}

// On entry info.width and info.height are the room in info.pixels, and info.comment must be null
// or engine memory; on success the size becomes the image's own. Comments met before a failure
// stay in info, so the caller frees info.comment whatever is returned.
int32 DecodeGifOf(const Source& src, TGifInfo& info) {
  info.error[0] = 0;
  Block prefix(kMaxCodes * 4), suffix(kMaxCodes * 4), stack((kMaxCodes + 1) * 4);
  if (!prefix.Get() || !suffix.Get() || !stack.Get()) return SetError(info, 4, "GIF data read failed");
  int32 err = 0;
  uint8* raw = ReadWhole(src, info, err);
  if (!raw) return err;
  struct Owner {
    uint8* p;
    ~Owner() { TQ7Free(p); }
  } owner{raw};
  Cursor c{raw, raw + info.fileSize};
  Screen s;
  if (!ReadScreen(c, s, info, err)) return err;
  while (c.p < c.end) {
    uint8 b = *c.p++;
    if (b == 0x21) {
      uint8 label = c.p < c.end ? *c.p++ : 0;
      if (label == 0xFE) {
        // Comment text of all sub-blocks, after earlier comments.
        while (c.p < c.end && *c.p) {
          uint32 n = *c.p++;
          if (!c.Has(n)) n = uint32(c.end - c.p);
          uint32 old = info.comment ? uint32(std::strlen(info.comment)) : 0;
          char* grown = static_cast<char*>(TQ7Alloc(old + n + 1));
          if (!grown) return SetError(info, 4, "GIF data read failed");
          if (old) std::memcpy(grown, info.comment, old);
          std::memcpy(grown + old, c.p, n);
          grown[old + n] = 0;
          if (info.comment) TQ7Free(info.comment);
          info.comment = grown;
          c.p += n;
        }
        if (c.p < c.end) ++c.p;
      } else {
        SkipSubBlocks(c);
      }
      continue;
    }
    if (b != 0x2C) break;
    if (!c.Has(10)) break;
    const ImageDesc d = ReadImageDesc(c, info);
    const int32 w = d.w, h = d.h;
    if (c.p >= c.end) break;
    const int32 minCode = *c.p++;
    // Joins the sub-blocks in place.
    uint8* joined = const_cast<uint8*>(c.p);
    // out trails the read position by the length bytes already passed, so the ranges may overlap
    // and memmove is needed. Sub-blocks 2 a b, 1 c, 0 become a b c, with out three bytes behind
    // the cursor at the end.
    uint8* out = joined;
    while (c.p < c.end) {
      uint32 n = *c.p++;
      if (!n) break;
      if (!c.Has(n)) n = uint32(c.end - c.p);
      std::memmove(out, c.p, n);
      out += n;
      c.p += n;
    }
    // The code reader looks up to two bytes ahead: zeros behind the data.
    std::memset(out, 0, size_t(c.p - out) < 3 ? size_t(c.p - out) : 3);
    if (w > info.width || h > info.height || !info.pixels) break;
    Lzw lzw(reinterpret_cast<uint32*>(prefix.Get()), reinterpret_cast<uint32*>(suffix.Get()),
            reinterpret_cast<uint32*>(stack.Get()));
    // Decode reports nothing: a stream that breaks off leaves the remaining pixels as the caller
    // set them, and the result is still 0.
    lzw.Decode(joined, uint64(out - joined), minCode, w, h, d.interlaced, info);
    info.width = w;
    info.height = h;
    Describe(info, s, d.interlaced);
    return 0;
  }
  return SetError(info, 3, "no image data found in GIF file");
}

bool LoadGIFOf(const Source& src, tq7POffscreen& image, int32 kind, int32 depth, int32 colorType,
               int32 alignment) {
  // The source is read twice: GifInfoOf gives the size for the target and the index buffer, then
  // DecodeGifOf fills the indices.
  TGifInfo info;
  std::memset(&info, 0, sizeof info);
  if (GifInfoOf(src, info) != 0) return false;
  if (!depth) depth = 8;
  int32 type = colorType;
  if (uint64(info.width) * uint32(info.height) > kMaxIndexBytes) return false;
  // An image without pixels is damaged data, not an empty picture.
  if (!info.width || !info.height) {
    Raise(9);
    return false;
  }
  if (!MakeTarget(image, kind, info.width, info.height, depth, type, alignment)) return false;
  ScratchHalf scratch;
  Block indices(uint64(info.width) * uint32(info.height));
  if (!scratch.Get() || !indices.Get()) return false;
  // Pixels that a cut-off stream does not reach show palette entry 0.
  std::memset(indices.Get(), 0, size_t(info.width) * size_t(info.height));
  info.pixels = indices.Get();
  info.stride = info.width;
  int32 r = DecodeGifOf(src, info);
  // Freed before r is tested, because a failed decode may have collected comments too.
  if (info.comment) TQ7Free(info.comment);
  if (r != 0) return false;
  uint32* table = reinterpret_cast<uint32*>(scratch.Get());
  for (int i = 0; i < 256; ++i) {
    // Red lies in the low byte, so a target of type RGB takes the entries as they are and others
    // have bytes 0 and 2 exchanged.
    table[i] = uint32(info.palette[i][0]) | info.palette[i][1] << 8 | uint32(info.palette[i][2]) << 16;
  }
  const bool swap = type != tq7POffscreen::clrTypeRGB;
  if (!ConvertRowsInto(image, 0, false, info.height, indices.Get(), 8, 0, table, swap)) return false;
  if (image.GetColorDepth() == 8) FillColorTable(image, table, 256, swap);
  return true;
}
}  // namespace

int32 GetGifInfo(const wchar* path, TGifInfo& info) { return GifInfoOf(Source{path, nullptr, 0}, info); }

int32 DecodeGif(const wchar* path, TGifInfo& info) { return DecodeGifOf(Source{path, nullptr, 0}, info); }

bool LoadGIF(tq7POffscreen& image, const wchar* path, int32 kind, int32 depth, int32 colorType,
             int32 alignment) {
  return LoadGIFOf(Source{path, nullptr, 0}, image, kind, depth, colorType, alignment);
}

bool LoadGIFFromMemory(const uint8* data, uint32 size, tq7POffscreen& image, int32 kind, int32 depth,
                       int32 colorType, int32 alignment) {
  return LoadGIFOf(Source{nullptr, data, size}, image, kind, depth, colorType, alignment);
}
