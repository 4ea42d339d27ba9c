// The drawn icons of a list or form model: one bitmap per icon id, drawn on
// the first request and kept until the cache goes, so that scrolling a list
// does not draw icons again. A cache serves one image size.
#pragma once
#include <map>

#include <IconApi.h>
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class ListIconsCache {
 public:
  // A new empty cache, or null when memory runs out.
  static ListIconsCache* create();
  // Deletes the cache and every bitmap it holds (a null cache is ignored).
  static void destroy(ListIconsCache* cache) { delete cache; }

  // The pixels (width x height) of the icon; for an icon the database does
  // not know, or one that cannot be drawn: the transparent default pixels
  // when useDefaultIcon is 1, else null.
  virtual uint32* getIconById(uint32 id, int32 width, int32 height, int32 useDefaultIcon) = 0;
  virtual uint32* getIcon(tq7Api::IIcon& icon, int32 width, int32 height, int32 useDefaultIcon) = 0;
  virtual uint32* getDefaultIcon(int32 width, int32 height) = 0;
  virtual ~ListIconsCache() {}
};

class ListIconsCacheImpl : public ListIconsCache, public tq7Alloc {
 public:
  ListIconsCacheImpl() {}
  ~ListIconsCacheImpl() override;
  ListIconsCacheImpl(const ListIconsCacheImpl&) = delete;
  ListIconsCacheImpl& operator=(const ListIconsCacheImpl&) = delete;

  uint32* getIconById(uint32 id, int32 width, int32 height, int32 useDefaultIcon) override;
  uint32* getIcon(tq7Api::IIcon& icon, int32 width, int32 height, int32 useDefaultIcon) override;
  uint32* getDefaultIcon(int32 width, int32 height) override;

  // Entries, with or without a bitmap.
  uint32 getEntriesCount() const { return uint32(m_entries.size()); }
  bool hasBitmap(uint32 id) const {
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second;
  }

 private:
  // The entry's bitmap when it has one of that size (one of another size is
  // dropped: the caller reads width x height pixels).
  mvc::OffBitmap* sized(mvc::OffBitmap*& bitmap, int32 width, int32 height);

  std::map<uint32, mvc::OffBitmap*> m_entries;
  mvc::OffBitmap* m_default = nullptr;
};
