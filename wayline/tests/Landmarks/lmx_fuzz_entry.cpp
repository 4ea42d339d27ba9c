/*
 * Checks that what the exchange converter or the list file reader accepts can be written and read
 * again with the same number of landmarks. A mismatch aborts through Check, while the return value
 * only reports how the first read went. The binary form works on a file in folder, removed at the
 * end.
 */
#include "lmx_fuzz_entry.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Engine/JSR293/Landmarks/LmxConverter.h"
#include "Platform/Streams/MemStream.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

int ReadExchangeBytes(const uint8_t* data, size_t size, const std::string& folder) {
  if (size == 0) return 0;
  const uint8_t form = data[0];
  std::vector<uint8> body(data + 1, data + size);
  if ((form & 1) == 0) {
    CLmxConverter converter;
    CLmxLandmarkList list;
    tq7PBinMem in(body.empty() ? nullptr : body.data(), uint32(body.size()));
    if (!converter.Import(in, list, nullptr)) return 0;
    tq7PBinMem out;
    Check(out.Create(256, true) != 0);
    int32 r = converter.Export(out, list, nullptr);
    // Export may refuse only an empty list, and only with -15.
    Check(r == 0 || (r == -15 && list.GetCount() == 0));
    if (r == 0) {
      CLmxLandmarkList again;
      // One stream is written and then read, so it goes back to its start in between.
      Check(out.SeekToBegin() != 0);
      Check(converter.Import(out, again, nullptr));
      Check(again.GetCount() == list.GetCount());
    }
    return 1;
  }
  const std::string path = folder + "fuzz_list.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  const tq7PWString wide(path.c_str());
  tq7ApiImpl::CLandmarkListImpl list;
  int32 r = CLandmarkListFile::ReadLandmarkListFile(list, wide.GetString());
  // The write runs even when the first read failed, with whatever the list then holds.
  Check(CLandmarkListFile::WriteLandmarkListFile(wide.GetString(), list, true) == 0);
  tq7ApiImpl::CLandmarkListImpl again;
  Check(CLandmarkListFile::ReadLandmarkListFile(again, wide.GetString()) == 0);
  Check(again.GetCount() == list.GetCount());
  std::remove(path.c_str());
  return r == 0 ? 1 : 0;
}
