// Elevation records: the first byte picks the aux code counts (low nibble
// list 1, high nibble list 2), the rest is one or more stored records read
// one after another; what reads is written again and must read back the
// same. The bytes are also unpacked as a bare packed run.
#include <vector>

#include "Engine/MapRes/WorldMap/ElvBase.h"
#include "Platform/Streams/MemStream.h"
#include "support/terrain_mesh.h"
#include "wayline_fuzz.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 17) return 0;
  fuzz::WaylinePlatform();
  std::vector<uint8_t> bytes(data + 1, data + size);

  std::vector<int16> run(4096);
  {
    tq7PBinMem in(bytes.data(), uint32(bytes.size()));
    tq7PBitStream bits(&in, nullptr, 0);
    bits.StartReading();
    (void)CElvPacker().Unpack(bits, run.data(), uint32(run.size()));
  }

  wayline_test::TerrainMesh mgr;
  CElvLoader loader(&mgr), again(&mgr);
  CElvBase::TRecord& r = loader.Record();
  r.m_Aux.m_aAuxCodes1.resize(data[0] & 15);
  r.m_Aux.m_aAuxCodes2.resize(data[0] >> 4);
  again.Record().m_Aux.m_aAuxCodes1.resize(data[0] & 15);
  again.Record().m_Aux.m_aAuxCodes2.resize(data[0] >> 4);
  tq7PBinMem in(bytes.data(), uint32(bytes.size()));
  for (int k = 0; k < 4 && r.Read(in); ++k) {
    if (r.m_bEmpty) continue;
    const uint8 shift = r.m_Header.m_nStepShift;
    tq7PBinMem out;
    // Differences too wide for the format may fail the write; what is
    // written reads back to the same grid.
    if (!r.Write(out)) continue;
    out.SeekToBegin();
    FUZZ_CHECK(again.Record().Read(out));
    FUZZ_CHECK(again.Record().m_Header.m_nStepShift == shift);
    for (uint32 i = 0; i < 129 * 129; ++i) FUZZ_CHECK(again.Record().m_pHeights[i] == r.m_pHeights[i]);
  }
  return 0;
}
