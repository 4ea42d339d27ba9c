// Shop replies for the tests, encoded by protoc from shop_records.proto (an
// encoder no one here wrote) and framed as top-level records (03 ... 04).
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifndef SHOP_PROTO_DIR
#error "SHOP_PROTO_DIR must name the folder of shop_records.proto"
#endif

#include "Platform/Files/ContentHeader.h"

namespace shop_test {

inline bool HaveProtoc() { return std::system("command -v protoc >/dev/null 2>&1") == 0; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The protocol-buffer bytes of message (a type of shop_records.proto) given
// in protoc's text form.
inline std::string Encode(const std::string& message, const std::string& text) {
  char dir[] = "/tmp/shopprotoXXXXXX";
  if (!mkdtemp(dir)) return std::string();
  std::string in = std::string(dir) + "/in.txt", out = std::string(dir) + "/out.bin";
  std::ofstream(in) << text;
  std::string cmd = "protoc --encode=shoptest." + message + " -I " SHOP_PROTO_DIR " shop_records.proto < " + in +
                    " > " + out;
  std::string bytes = std::system(cmd.c_str()) == 0 ? ReadFile(out) : std::string();
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return bytes;
}

inline std::string Frame(const std::string& fields) { return "\x03" + fields + "\x04"; }
inline std::string Record(const std::string& text, const std::string& message = "Item") {
  return Frame(Encode(message, text));
}

// protoc's reading of a framed request body (first and last byte
// stripped): raw, or as message of shop_records.proto.
inline std::string DecodeRaw(const std::string& framed, const std::string& message = std::string()) {
  if (framed.size() < 2) return std::string();
  char path[] = "/tmp/shoprawXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return std::string();
  std::string inner = framed.substr(1, framed.size() - 2);
  bool ok = write(fd, inner.data(), inner.size()) == ssize_t(inner.size());
  close(fd);
  std::string out;
  if (ok) {
    std::string how = message.empty() ? std::string("--decode_raw")
                                      : "--decode=shoptest." + message + " -I " SHOP_PROTO_DIR " shop_records.proto";
    if (FILE* p = popen(("protoc " + how + " < " + std::string(path)).c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
  }
  std::remove(path);
  return out;
}

// The info block of the Monaco map file (an InfoData record's text).
inline const char* MonacoInfoText() {
  return "country { code: \"MCO\" } country { code: \"FRA\" } language: \"fra\" "
          "name { language: \"eng\" text: \"Monaco\" } name { language: \"fra\" text: \"Monaco (fr)\" } "
          "name { language: \"fra\" text: \"second French\" } description { language: \"deu\" text: \"Karte\" } "
          "image { format: 1 bytes: \"\\211PNG\" } property { key: \"roads\" kind: 0 value: 12345678901 } "
          "property { key: \"night\" kind: 1 text: \" Yes \" }";
}

const int64_t kOwnOffset = INT64_MIN;

// A content file: header, body, info block, int64 offset and "INFO";
// kOwnOffset puts the info block's own offset in the trailer; totalDelta is
// added to the header's total size.
inline std::string ContentFileBytes(uint32_t type, const std::string& body, const std::string& info,
                                    int64_t trailerOffset = kOwnOffset, bool trailer = true, int64_t totalDelta = 0,
                                    int32_t flags = 0) {
  std::string file(64, '\0');
  file += body;
  int64_t offset = int64_t(file.size());
  file += info;
  if (trailer) {
    int64_t t = trailerOffset == kOwnOffset ? offset : trailerOffset;
    file.append(reinterpret_cast<const char*>(&t), 8);
    file += "INFO";
  }
  Products::TContentHeader h;
  h.contentType = type;
  h.contentId = 12;
  h.flags = flags;
  h.majorVersion = 2;
  h.minorVersion = 1;
  h.contentSize = int64_t(file.size()) + totalDelta;
  uint8_t bytes[64];
  EncodeContentHeader(h, bytes);
  file.replace(0, 64, reinterpret_cast<const char*>(bytes), 64);
  return file;
}

// The folder "Maps" and the Monaco map item of the shop's catalogue.
inline const char* MapsFolderText() { return "type: 0 id: 1 name: \"Maps\" catalogue_id: \"Maps\" sort_number: 9"; }
inline const char* MonacoText() {
  return "type: 3 id: 12 name: \"Monaco\" description: \"Monaco city map\" version_major: 2 version_minor: 1 "
         "file_name: \"Monaco.cmap\" size: 5000 "
         "price { period: 2592000 amount: 4.99 text: \"EUR\" } "
         "country { code: \"MCO\" } language: \"fra\" param { key: \"gender\" value: \"f\" } "
         "numbers: 7 numbers: 300 sort_number: 5 parent_number: 1";
}

}  // namespace shop_test
