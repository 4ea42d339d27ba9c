// The stream forms of the interface's value types: the input (after a
// selector byte) read as coordinates, coordinates with accuracies, a circle,
// a rectangle or a polygon; what reads is written again, must read back the
// same and is asked for its containment, box and centre.
#include <cstring>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

std::vector<uint8> Written(const ISockSerializable& v) {
  tq7PBinMem out;
  FUZZ_CHECK(out.Create(64, true));
  FUZZ_CHECK(v.Serialize(out) != 0);
  return std::vector<uint8>(out.GetData(), out.GetData() + out.GetSize());
}

// Reads the bytes into a fresh T; when they read, writes them again and
// checks that the written form reads back to the same bytes.
template <class T>
void RoundTrip(const uint8* data, size_t size) {
  std::vector<uint8> copy(data, data + size);
  copy.push_back(0);
  tq7PBinMem in(copy.data(), uint32(size));
  T value;
  if (!value.Deserialize(in)) return;
  const std::vector<uint8> once = Written(value);
  FUZZ_CHECK(once.size() <= size + 16);
  std::vector<uint8> again(once);
  again.push_back(0);
  tq7PBinMem back(again.data(), uint32(once.size()));
  T second;
  FUZZ_CHECK(second.Deserialize(back) == 1);
  FUZZ_CHECK(Written(second) == once);
  if constexpr (std::is_base_of<tq7Api::IGeographicArea, T>::value) {
    tq7ApiImpl::TCoordinates centre(0, 0);
    value.GetCenter(centre);
    (void)value.Contains(centre);
    tq7ApiImpl::TRectangleGeographicArea box;
    value.GetBoundingRectangle(box);
    (void)value.IsEqual(second);
  } else if constexpr (std::is_same<T, tq7ApiImpl::TCoordinates>::value) {
    (void)value.AzimuthTo(second);
    (void)value.DistanceTo(tq7ApiImpl::TCoordinates(0, 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 5) {
    case 0: RoundTrip<tq7ApiImpl::TCoordinates>(data + 1, size - 1); break;
    case 1: RoundTrip<tq7ApiImpl::TQualifiedCoordinates>(data + 1, size - 1); break;
    case 2: RoundTrip<tq7ApiImpl::TCircleGeographicArea>(data + 1, size - 1); break;
    case 3: RoundTrip<tq7ApiImpl::TRectangleGeographicArea>(data + 1, size - 1); break;
    default: RoundTrip<tq7ApiImpl::TPolygonGeographicArea>(data + 1, size - 1); break;
  }
  return 0;
}
