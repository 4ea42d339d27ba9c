// The download state of a content-store item as a picture, for hosts that
// show store items in their own views: the item is looked up by its 64-bit
// key among the content on the device, the current catalogue and the items
// the shop's replies listed, and its state icon is the one its list row
// shows (absent, installed, partial, queued or downloading).
#pragma once
#include <BitmapApi.h>
#include "Platform/TQ7Types.h"

class CContentStoreItem;

namespace tq7CommonUi {

class CTQ7CommonUiStoreItemStatus {
 public:
  // The item of the key, or null (no content manager, or not known).
  static CContentStoreItem* FindItem(int64 key);
  // The item of the key in the catalogue shown last, or null.
  static CContentStoreItem* FindInCatalogue(int64 key);
  // The state icon's id of the item of the key; -1 when it has none (an
  // unknown item, or a state outside 0 to 7).
  static int32 StatusIconId(int64 key);
  // 1 when the item of the key has a state icon, else 0.
  int32 HasStatusIcon(int64 key) const { return StatusIconId(key) == -1 ? 0 : 1; }
  // The state icon drawn over the whole bitmap; false when the item has
  // none or the icon database cannot draw it.
  bool DrawStatusIcon(int64 key, tq7Api::IBitmap& bitmap) const;
};

}  // namespace tq7CommonUi
