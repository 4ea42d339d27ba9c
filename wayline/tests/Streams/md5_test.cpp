/*
 * Compares the MD5 class with published digests, with itself when the input is split, and with the
 * system's md5sum for files. Data goes in through Update or UpdateFromFile, Finalize closes the
 * digest, and only then does HexDigest give text. Init is needed before the same object can take
 * new data.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Streams/MD5.h"
#include "streams_fixture.h"

using namespace streams_test;

namespace {

class MD5Test : public StreamsTest {
 protected:
  static std::string Hex(MD5& m) {
    // 32 hex digits and the terminator. Before Finalize the text comes back empty, which the tests
    // use as a check.
    char out[33];
    m.HexDigest(out);
    return out;
  }
  static std::string Of(const std::string& text) {
    MD5 m;
    m.Update(reinterpret_cast<const uint8*>(text.data()), uint32(text.size()));
    m.Finalize();
    return Hex(m);
  }
  // Returns fewer than 32 characters when the command cannot run, and the caller takes that as the
  // sign to skip.
  static std::string Md5sum(const std::string& path) {
    std::string cmd = "md5sum " + path;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    char buf[64] = {0};
    size_t n = fread(buf, 1, 32, p);
    pclose(p);
    return std::string(buf, n);
  }
};

TEST_F(MD5Test, RfcTestSuite) {
  struct { const char* in; const char* digest; } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto& t : suite) EXPECT_EQ(t.digest, Of(t.in)) << t.in;
}

TEST_F(MD5Test, PiecewiseUpdatesEqualOneUpdate) {
  std::string text(1000, 0);
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 31 + 7);
  std::string whole = Of(text);
  // MD5 works on 64-byte blocks, and 55 bytes is the most that still fits one with the padding
  // byte and the 8-byte length. The sizes step around both limits.
  for (size_t piece : {size_t(1), size_t(3), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65)}) {
    MD5 m;
    for (size_t at = 0; at < text.size(); at += piece) {
      size_t n = std::min(piece, text.size() - at);
      m.Update(reinterpret_cast<const uint8*>(text.data() + at), uint32(n));
    }
    m.Finalize();
    EXPECT_EQ(whole, Hex(m)) << piece;
  }
}

TEST_F(MD5Test, DigestOnlyAfterFinalizeAndFrozenAfterIt) {
  MD5 m;
  m.Update(reinterpret_cast<const uint8*>("abc"), 3);
  EXPECT_EQ("", Hex(m));
  m.Finalize();
  // Ignored after Finalize, and the second Finalize must not pad again: the digest stays that of
  // "abc".
  m.Update(reinterpret_cast<const uint8*>("def"), 3);
  m.Finalize();
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(m));
  m.Init();
  EXPECT_EQ("", Hex(m));
  m.Finalize();
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Hex(m));
}

TEST_F(MD5Test, FilesAcrossReadBlocksMatchMd5sum) {
  // Sizes on both sides of 1024, an empty file, and one of several blocks with a partial last one.
  for (size_t n : {size_t(0), size_t(1023), size_t(1024), size_t(1025), size_t(5000)}) {
    std::string path = rootA + "f" + std::to_string(n);
    std::vector<uint8> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8(i * 13 + n);
    WriteAll(path, bytes);
    std::u16string w = W(path);
    MD5 m;
    EXPECT_TRUE(m.UpdateFromFile(w.c_str()));
    m.Finalize();
    std::string reference = Md5sum(path);
    if (reference.size() != 32) GTEST_SKIP() << "md5sum not available";
    EXPECT_EQ(reference, Hex(m)) << n;
  }
}

TEST_F(MD5Test, MissingFileLeavesTheDigest) {
  MD5 m;
  m.Update(reinterpret_cast<const uint8*>("abc"), 3);
  std::u16string missing = W(rootA + "missing.bin");
  EXPECT_FALSE(m.UpdateFromFile(missing.c_str()));
  // A folder opens on this system but cannot be read.
  for (std::string dir : {rootA, rootA.substr(0, rootA.size() - 1)}) {
    std::u16string w = W(dir);
    EXPECT_FALSE(m.UpdateFromFile(w.c_str())) << dir;
  }
  // The failed files added nothing, so the result is still the digest of "abc" alone.
  m.Finalize();
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(m));
}

}  // namespace
