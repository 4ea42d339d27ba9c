// dbkey: a key of a cached table node: the key, its list of record offsets
// (record values in tables without bodies) in the database's offset cache,
// and its record word (bit 31 every record offset is in the list, bit 30
// the on-disk chain must be rewritten, bits 0-29 the record count).
#pragma once
#include "Platform/Database/db_database.h"

#define DBK_CACHED_BIT 0x80000000u
#define DBK_MODIFIED_BIT 0x40000000u
#define DBK_COUNT_MASK 0x3FFFFFFFu
#define DBK_IS_CACHED(d) (((d) & DBK_CACHED_BIT) != 0)
#define DBK_IS_MODIFIED(d) (((d) & DBK_MODIFIED_BIT) != 0)
#define DBK_GET_REC_NO(d) ((d) & DBK_COUNT_MASK)

template <typename K, typename V>
struct dbkey {
  typedef K key_type;
  typedef V offset_type;
  K key;
  dbDatabase::offset_cell* _rec_list;
  uint32 _rec_data;
};
