// Pre-image coders over fuzzed bytes. First byte bits 1-2 = 0: bit 0 clear,
// the rest as a Huffman stream, else as a run-length stream; a stream that
// decodes is coded again with both coders, and both codes must decode to the
// same bytes. 1: the rest as a block-coded plane stream, 2: as a Huffman-coded
// two-channel container (both with the default parameter); an image that
// decodes is coded again and must decode to the same size. 3: the rest as a
// stored pre-image or pre-cue in binary form; one that reads is asked for its
// images (and a pre-cue for its graph).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ebs_ClassId.h"
#include "egp_SpatialGraph.h"
#include "eim_ColorImages.h"
#include "eim_MultiImages.h"
#include "eim_SegmLCByteImage.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "evc_CueInfo.h"
#include "evc_Init.h"
#include "vision_fuzz.h"
#include "vpi_Coders.h"
#include "vpi_Jpv.h"

namespace {
bool Same(const ebs_ByteArr& a, const ebs_ByteArr& b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}
// A decoded image coded again decodes to its size.
template <class Image, class Encode, class Decode>
void KeepsItsSize(const Image& image, Encode encode, Decode decode) {
  ebs_ByteArr again;
  encode(image, again);
  Image back;
  decode(again, back);
  if (back.width() != image.width() || back.height() != image.height()) __builtin_trap();
}
// A stored pre-image read and asked for what it holds.
void StoredPreImage(const ebs_ByteArr& in) {
  fuzz::VisionLibraries();
  if (in.size() == 0) return;
  ebs_ObjectPtr object;
  try {
    esm_InMemStream stream(in.data(), in.size(), esm_IO_BINARY);
    const ebs_ClassId cid = ebs_ClassId::detect(stream);
    object = ebs_ObjectPtr(ert_handOver(cid.create()));
    if (object.isNull() || !dynamic_cast<eim_PreImage*>(object.ptr())) return;
    object->read(stream);
  } catch (const ert_Error&) {
    return;
  }
  const eim_PreImage& pre = dynamic_cast<const eim_PreImage&>(*object);
  // stated sizes beyond a few megapixels are refused by the coders' data checks first
  try {
    eim_RGBByteImage rgb;
    pre.getRGBByteImage(rgb);
  } catch (const ert_Error&) {
  }
  try {
    eim_SegmLCByteImage segm;
    pre.getSegmLCByteImage(segm);
  } catch (const ert_Error&) {
  }
  if (const evc_PreCue* cue = dynamic_cast<const evc_PreCue*>(&pre)) {
    try {
      egp_SpatialGraph graph;
      cue->getGraph(graph);
    } catch (const ert_Error&) {
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;  // outputs stay below half a megabyte
  ebs_ByteArr in;
  in.size(int32(size - 1));
  if (size > 1) std::memcpy(in.data(), data + 1, size - 1);
  const int mode = (data[0] >> 1) & 3;
  if (mode == 3) {
    StoredPreImage(in);
    return 0;
  }
  if (mode == 1 || mode == 2) {
    // a container of one value repeated: its stated count fills memory and tests nothing more
    if (mode == 2 && in.size() >= 6 && in[4] == 0 && (in[2] || in[3])) return 0;
    vpi_Jpv jpv;
    try {
      if (mode == 1) {
        eim_ByteImage image;
        jpv.decodePlane(in, image);
        KeepsItsSize(image, [&](const eim_ByteImage& a, ebs_ByteArr& c) { jpv.encode(a, c); },
                     [&](const ebs_ByteArr& c, eim_ByteImage& b) { jpv.decode(c, b); });
      } else {
        eim_UVByteImage image;
        jpv.decodeUV(in, image);
        KeepsItsSize(image, [&](const eim_UVByteImage& a, ebs_ByteArr& c) { jpv.encodeUV(a, c); },
                     [&](const ebs_ByteArr& c, eim_UVByteImage& b) { jpv.decodeUV(c, b); });
      }
    } catch (const ert_Error&) {
    }
    return 0;
  }
  ebs_ByteArr plain;
  try {
    if (data[0] & 1) vpi_rlDecode(in, plain);
    else vpi_huffmanDecode(in, plain, 1 << 16);
  } catch (const ert_Error&) {
    return 0;
  }
  if (plain.size() > (1 << 14)) return 0;  // long runs: decoded, not coded again
  if (!Same(plain, vpi_huffmanDecode(vpi_huffmanEncode(plain))) || !Same(plain, vpi_rlDecode(vpi_rlEncode(plain))))
    __builtin_trap();
  return 0;
}
