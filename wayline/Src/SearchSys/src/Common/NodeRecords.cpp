/*
 * Decodes one node record into the caller's TNodeAllData, whose nClass must be set beforehand
 * because it selects the layout, and moves position past the record only on success.
 */
#include "SearchSys/inc/Common/NodeRecords.h"

#include "Engine/MapRes/LinkRecord.h"

TReadMapResult TQ7DecodeNodeRecord(const uint8* block, uint32 size, uint32& position, TNodeAllData* node,
                                   int32 tileX, int32 tileY) {
  if (!node || !block || position > size) return kRME_FAILED;
  node->wszName[0] = 0;
  node->nFlags = 0;
  node->wFlags = 0;
  node->dwNodeRef = 0xFFFFFFFFu;
  node->dwMainRef = node->arrExtraRefs[0] = node->arrExtraRefs[1] = node->dwAdminRef = 0xFFFFFFFFu;
  TQ7MapBytes in(block + position, size - position);
  const uint32 x = in.Short(), y = in.Short();
  // The low bit of each coordinate announces an extra byte: a stored x of 201 is an offset of 100,
  // with nValue1 following.
  node->ptPosition = vec2i(tileX + int32(x >> 1), tileY + int32(y >> 1));
  node->ptLabel = node->ptPosition;
  node->nValue1 = (x & 1) ? in.U8() : 0;
  node->nValue2 = (y & 1) ? in.U8() : 0;
  const uint8 cls = node->nClass;
  const bool place = cls == 11 || cls == 12;
  if (place) {
    if (!(x & 1) && (y & 1)) node->nValue1 = 6;
    if (node->nValue2 > 128) node->nValue2 = 0;
  }
  const uint32 r = in.Compact();
  if (cls != 14) {
    node->dwMainRef = r >> 2;
    // At most three follow; the third lands where the admin field then goes.
    uint32* slots[3] = {&node->arrExtraRefs[0], &node->arrExtraRefs[1], &node->dwAdminRef};
    for (uint32 k = 0; k < (r & 3); ++k) *slots[k] = in.Compact();
  }
  const uint32 a = in.Short();
  node->dwAdminRef = place ? a >> 1 : a;
  if (place && (a & 1)) {
    const uint32 dx = in.Short(), dy = in.Short();
    const int32 ox = int32(dx >> 1), oy = int32(dy >> 1);
    // An odd dx moves the label right and an even one left; an odd dy moves it towards smaller y.
    node->ptLabel.x = node->ptPosition.x + ((dx & 1) ? ox : -ox);
    node->ptLabel.y = node->ptPosition.y + ((dy & 1) ? -oy : oy);
  }
  if (!in.ok) return kRME_FAILED;
  position = uint32(in.pos - block);
  return kRME_OK;
}
