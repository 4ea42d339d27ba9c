// The layer visibilities file "LayersVisibilities.dat": one text line per
// layer in group order, "CODE: still, moving, zooming" with CR LF.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/StrOps.h"

namespace {

const char kFileName[] = "LayersVisibilities.dat";

std::string Narrow(const std::u16string& path) {
  char buf[4096];
  TQ7WideToUTF8Sized(path.c_str(), -1, buf, sizeof buf);
  return buf;
}

// The number at [from, to) as atoi reads it.
int32 NumberAt(const char* text, uint32 from, uint32 to) {
  std::string s(text + from, text + to);
  return int32(std::atoi(s.c_str()));
}

// First position at or after from holding one of the characters, or len.
uint32 FindAny(const char* text, uint32 len, uint32 from, const char* set) {
  for (uint32 i = from; i < len; ++i)
    if (std::strchr(set, text[i]) && text[i] != 0) return i;
  return len;
}

uint32 FindCode(const char* text, uint32 len, uint32 from, const char* code) {
  uint32 n = uint32(std::strlen(code));
  if (n == 0) return len;
  for (uint32 i = from; i + n <= len; ++i)
    if (std::memcmp(text + i, code, n) == 0) return i;
  return len;
}

// The default file's path; empty when the file is not there.
std::u16string DefaultPath(const TLayerHost& host, bool forWriting) {
  std::u16string base = forWriting ? host.resourceBaseWrite : host.resourceBase;
  std::u16string path = base + u"Data/Res/";
  for (const char* c = kFileName; *c; ++c) path.push_back(wchar(*c));
  return tq7PFiles::GetFileSize(path.c_str()) == ~uint64(0) ? std::u16string() : path;
}

}  // namespace

std::u16string CLayerMgr::DefaultVisibilitiesPath(const TLayerHost& host, bool forWriting) {
  return DefaultPath(host, forWriting);
}

bool ParseVisibilityGroup(CLayer* const* layers, uint32 count, const char* text, uint32 len, uint32& position) {
  for (uint32 i = 0; i < count; ++i) {
    CLayer& layer = *layers[i];
    uint32 found = FindCode(text, len, position, layer.m_code);
    if (found >= len) continue;
    // Every position below stays inside the text; a line that ends early
    // fails the read.
    uint32 blank = FindAny(text, len, found, " ");
    if (blank >= len) return false;
    uint32 n1 = blank + 1;
    uint32 c1 = FindAny(text, len, n1, ",");
    if (c1 >= len) return false;
    uint32 n2 = c1 + 2;
    if (n2 > len) return false;
    uint32 c2 = FindAny(text, len, n2, ",");
    if (c2 >= len) return false;
    uint32 n3 = c2 + 2;
    if (n3 > len) return false;
    uint32 end = FindAny(text, len, n3, "\r\n");
    if (end >= len) return false;
    int32 v[3] = {NumberAt(text, n1, c1), NumberAt(text, n2, c2), NumberAt(text, n3, end)};
    for (int k = 0; k < 3; ++k) layer.m_zoomLimits[k] = layer.m_defaultZoomLimits[k] = v[k];
    position = n3;
  }
  return true;
}

bool ReadVisibilitiesText(CLayerMgr& manager, const char* text, uint32 length) {
  uint32 position = 0;
  for (uint32 g = 0; g < CLayerMgr::eGroupCount; ++g)
    if (!ParseVisibilityGroup(manager.GroupLayers(g), kLayersInGroup[g], text, length, position)) return false;
  return true;
}

bool ReadVisibilitiesFile(CLayerMgr& manager, const wchar* path) {
  std::u16string file = path && path[0] ? std::u16string(path) : DefaultPath(*manager.Host(), false);
  if (file.empty()) return false;
  FILE* f = std::fopen(Narrow(file).c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok || text.size() > 0x7FFFFFFFu) return false;
  return ReadVisibilitiesText(manager, text.data(), uint32(text.size()));
}

bool WriteVisibilitiesFile(CLayerMgr& manager, const wchar* path) {
  std::u16string file = path && path[0] ? std::u16string(path) : DefaultPath(*manager.Host(), true);
  if (file.empty()) return false;  // the default file is rewritten, never created
  std::string target = Narrow(file);
  // Written beside the target and renamed over it: a failed write keeps
  // the old file.
  std::string temp = target + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (uint32 g = 0; g < CLayerMgr::eGroupCount && ok; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g] && ok; ++i) {
      const CLayer& l = manager.Current(g, i);
      char line[64];
      int len = std::snprintf(line, sizeof line, "%s: %d, %d, %d\r\n", l.m_code, int(l.m_zoomLimits[0]),
                              int(l.m_zoomLimits[1]), int(l.m_zoomLimits[2]));
      ok = len > 0 && std::fwrite(line, 1, size_t(len), f) == size_t(len);
    }
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}
