/*
 * Computes MD5 digests over data given in slices of any length or read from a file. Init sets the
 * starting state, Update feeds whole 64-byte blocks to Transform and keeps the remainder in
 * m_buffer, and Finalize pads the message and stores the digest that HexDigest prints. The bit
 * count in m_count also tells how full the buffer is. After Finalize further data is ignored until
 * Init is called again.
 */
#include "Platform/Streams/MD5.h"

#include <cstdio>
#include <cstring>

#include "Platform/Streams/FileStream.h"

namespace {

// n must lie between 1 and 31, as a shift by 32 is undefined; the steps use 4 to 23.
inline uint32 Rotl(uint32 x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembled from single bytes, so the data needs no alignment and the machine's byte order does
// not matter.
inline uint32 LoadLE32(const uint8* p) {
  return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

inline void StoreLE32(uint8* p, uint32 v) {
  p[0] = uint8(v);
  p[1] = uint8(v >> 8);
  p[2] = uint8(v >> 16);
  p[3] = uint8(v >> 24);
}

// Picks bits of y where x is 1 and bits of z where it is 0: x 1100, y 1010, z 0110 give 1010.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same selection with z as the selector: x where z is 1, y where it is 0.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements, so it must not be the sole body of an unbraced if or loop.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  (a) += f((b), (c), (d)) + (x) + (t);   \
  (a) = Rotl((a), (s)) + (b)

}  // namespace

void MD5::Init() {
  m_state[0] = 0x67452301u;
  m_state[1] = 0xefcdab89u;
  m_state[2] = 0x98badcfeu;
  m_state[3] = 0x10325476u;
  // The count is in bits, with the low word first and the high word second.
  m_count[0] = m_count[1] = 0;
  std::memset(m_buffer, 0, sizeof m_buffer);
  std::memset(m_digest, 0, sizeof m_digest);
  m_finalized = 0;
}

// Takes exactly 64 bytes and folds them into m_state; the caller does the counting and buffering.
void MD5::Transform(const uint8* block) {
  uint32 x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
  uint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

  // The roles of a to d move on by one with each step, which saves copying the words. Each step
  // uses the result of the one before, so their order is fixed.
  MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
  MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
  MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
  MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
  MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

  // The second round takes the words in steps of 5 from word 1, modulo 16: 1, 6, 11, 0.
  MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
  MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
  MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
  MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
  MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

  // The third round goes in steps of 3 from word 5: 5, 8, 11, 14, then 1.
  MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
  MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
  MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
  MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
  MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

  // The last round goes in steps of 7 from word 0: 0, 7, 14, 5.
  MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

  // The result is added to the earlier state, modulo 2 to the 32nd, so each block depends on all
  // before it.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

void MD5::Update(const uint8* data, uint32 size) {
  if (m_finalized || !data || size == 0) return;
  // Bytes already waiting in the buffer; to be read before the count moves on.
  uint32 used = (m_count[0] >> 3) & 63;
  uint32 low = m_count[0] + (size << 3);
  // A sum smaller than before means the low word wrapped, and the carry goes to the high word.
  if (low < m_count[0]) ++m_count[1];
  m_count[0] = low;
  // Adds the three bits that the shift by 3 pushed out: 0x20000000 bytes add 0 to the low word and
  // 1 here.
  m_count[1] += size >> 29;
  uint32 i = 0;
  if (used) {
    // With 60 bytes waiting and 10 new ones, 4 complete the block and the other 6 end up at the
    // start of the buffer.
    uint32 fill = kBlockSize - used;
    if (size < fill) {
      std::memcpy(m_buffer + used, data, size);
      return;
    }
    std::memcpy(m_buffer + used, data, fill);
    Transform(m_buffer);
    i = fill;
  }
  // Whole blocks are hashed straight from the caller's data without passing through the buffer.
  for (; i + kBlockSize <= size; i += kBlockSize) Transform(data + i);
  if (i < size) std::memcpy(m_buffer, data + i, size - i);
}

bool MD5::UpdateFromFile(const wchar* path) {
  if (m_finalized) return false;
  tq7PBinFile file;
  if (!file.Open(path, 2, 0, 0)) return false;
  // The digest only takes the file when all of it could be read.
  MD5 copy = *this;
  uint8 block[kFileReadSize];
  for (;;) {
    uint32 n = file.Read(block, sizeof block);
    if (n) copy.Update(block, n);
    // A short read means the end or an error; the ferror test below tells them apart and must run
    // before Close drops the handle.
    if (n < sizeof block) break;
  }
  bool ok = file.GetHandle() && !std::ferror(file.GetHandle());
  file.Close();
  if (!ok) return false;
  *this = copy;
  return true;
}

void MD5::Finalize() {
  if (m_finalized) return;
  uint8 bits[8];
  // The length is saved before padding, because the Update calls below advance m_count too.
  StoreLE32(bits, m_count[0]);
  StoreLE32(bits + 4, m_count[1]);
  static const uint8 padding[kBlockSize] = {0x80};
  uint32 used = (m_count[0] >> 3) & 63;
  // Fills up to byte 56 of a block, leaving 8 for the length; at least one byte is added. 3
  // waiting bytes need 53, 56 need 64, and 60 need 60, running into a further block.
  uint32 padLen = used < 56 ? 56 - used : 120 - used;
  Update(padding, padLen);
  Update(bits, 8);
  for (int i = 0; i < 4; ++i) StoreLE32(m_digest + 4 * i, m_state[i]);
  // Set last, since Update does nothing once it is set.
  m_finalized = 1;
}

// Writes 32 lowercase digits and a terminator, high half of each byte first, so 0xa4 becomes a4.
// Before Finalize the result is an empty string.
void MD5::HexDigest(char out[33]) const {
  if (!m_finalized) {
    out[0] = 0;
    return;
  }
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < kDigestSize; ++i) {
    out[2 * i] = digits[m_digest[i] >> 4];
    out[2 * i + 1] = digits[m_digest[i] & 15];
  }
  out[32] = 0;
}
