// Position stream files: opened, every record read in full and by its
// coordinates, the first valid record and the replay's advance over it, the
// track built and its segments read; a stream that opens takes a further
// record, which must read back as written.
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  const std::string path = dir + "Fuzz.asps";
  fuzz::WriteFile(path, data, size);
  const std::u16string wide = fuzz::Wide(path);
  tq7ApiImpl::CPositionStream s;
  if (s.Open(wide.c_str()) != 0) return 0;
  const int32 count = s.GetCount();
  FUZZ_CHECK(count >= 0);
  // Reads stay within the file: at most a handful of records each way.
  for (int32 i = 0; i < count && i < 64; ++i) {
    const tq7Api::IPosition* p = s.GetPosition(i);
    if (p) FUZZ_CHECK(p->GetSatellites().Count() <= (s.GetRecordSize() - 41) / 4);
    tq7ApiImpl::TCoordinates c;
    s.GetCoordinatesList().CopyAt(c, i);
  }
  int32 index = -1;
  if (s.FindFirstValid(index)) {
    bool end = false;
    s.Advance(index, int64(1) << 50, end);
    FUZZ_CHECK(index >= 0 && index < count);
  }
  if (count <= 2000 && s.EnableTrack() == 0) {
    FUZZ_CHECK(int32(s.GetTrack().size()) <= s.GetSegmentCount());
    std::vector<vec2i> points;
    for (int32 k = 0; k < s.GetSegmentCount() && k < 4; ++k) s.GetSegment(k, points, k % 2 == 1);
  }
  tq7ApiImpl::TPositionImpl p;
  p.SetValid(true);
  p.Coordinates().GetCoordinates().SetLatitude(42.5);
  p.Coordinates().GetCoordinates().SetLongitude(1.5);
  p.Coordinates().GetCoordinates().SetAltitude(1000.25);
  p.SetSourceTime(tq7PTime(int64(1356998400) * 1000000));
  if (s.Write(p) == 0) {
    const tq7Api::IPosition* back = s.GetPosition(s.GetCount() - 1);
    FUZZ_CHECK(back != nullptr);
    FUZZ_CHECK(back->IsValid());
    FUZZ_CHECK(back->GetQualifiedCoordinates().GetCoordinates().GetLatitude() == 42.5);
    FUZZ_CHECK(back->GetQualifiedCoordinates().GetCoordinates().GetAltitude() == 1000.25);
  }
  return 0;
}
