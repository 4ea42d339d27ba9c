// Landmark categories: the category record (name, icon by packed id or from
// a file) and the two tables of the landmark database that hold categories
// and memberships.
//
// "LmkCateg.table" (keys may repeat): under the internal id c (even) the
// category record, under c + 1 one uint32 landmark id per member.
// "LmkCtgMpp.tbl" (keys may repeat, fixed-size records): under a landmark
// id one uint32 internal category id per category of the landmark.
// Category record: uint32 name length in UTF-16 units, the units, uint8
// icon kind (0 packed id, 1 file), then uint32 id or the length-prefixed
// UTF-16 path. External ids below 15 are stored doubled (internal 0..28);
// later categories take the smallest free even internal id from 30 on and
// keep it as their external id, so external 15 to 29 never occur.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Landmarks/ForeignTable.h"
#include "Icon/IconHandles.h"
#include "LandmarkApi.h"
#include "Platform/Database/db_table.h"
#include "Platform/Periphery/ApiString.h"

class CJSRLandmarkCategoryRecord : public dbrecord, public tq7Api::ILandmarkCategory, public tq7Alloc {
 public:
  enum : uint32 { kMaxNameUnits = 1024 };
  CJSRLandmarkCategoryRecord() {}
  CJSRLandmarkCategoryRecord(const CJSRLandmarkCategoryRecord& o);
  CJSRLandmarkCategoryRecord& operator=(const CJSRLandmarkCategoryRecord& o);
  ~CJSRLandmarkCategoryRecord() override { SetIconOwned(nullptr); }

  bool read(tq7PStream& stream) override;
  bool write(tq7PStream& stream) override;

  void CopyFrom(const tq7Api::ILandmarkCategory& other) override;
  uint32 GetId() const override { return m_id; }
  const tq7Api::IString& GetName() const override { return m_name; }
  void SetName(const tq7Api::IString& name) override { m_name.SetN(name.GetBuffer(), name.GetLength()); }
  const tq7Api::IIcon* GetIcon() const override { return m_pIcon; }
  void SetIcon(const tq7Api::IIcon& icon) override { SetIconOwned(icon.Clone()); }

  void SetId(uint32 id) { m_id = id; }
  void SetName(const wchar* name) { m_name.Set(name ? name : u""); }
  // Takes the icon (null: none).
  void SetIconOwned(tq7Api::IIcon* icon);

 private:
  tq7ApiImpl::TStringImpl m_name;
  uint32 m_id = 0xFFFFFFFFu;
  tq7Api::IIcon* m_pIcon = nullptr;
};

class CJSRLandmarksCategoriesTable;

// "LmkCtgMpp.tbl", and its face that follows the items table (a deleted
// landmark loses every membership).
class CLandmarksCategoriesMappingTable : public dbTable7 {
 public:
  static const wchar kTableName[];
  int CreateTable(dbDatabase& db);
  bool Open(dbDatabase& db);
  dbrecord* GetCopyRecord() override;
  // The internal category ids of a landmark, in key order.
  bool CategoriesOf(uint32 landmark, std::vector<uint32>& out);
  bool Add(uint32 landmark, uint32 internalCategory);
  // Removes the first (last: the latest) record {landmark -> category};
  // false when none.
  bool Remove(uint32 landmark, uint32 internalCategory, bool last = false);

  class CLandmarkItemsForeignTable : public IForeignTable {
   public:
    CLandmarkItemsForeignTable(CLandmarksCategoriesMappingTable& mapping) : m_mapping(mapping) {}
    void SetCategories(CJSRLandmarksCategoriesTable* categories) { m_categories = categories; }
    bool OnInsert(dbrecord&, const void*, CLandmarkTransaction&) override { return true; }
    bool OnDelete(dbrecord& record, const void* key) override;
    bool OnUpdate(dbrecord&, dbrecord&, const void*, const void*, CLandmarkTransaction&) override { return true; }

   private:
    CLandmarksCategoriesMappingTable& m_mapping;
    CJSRLandmarksCategoriesTable* m_categories = nullptr;
  };
  CLandmarkItemsForeignTable& LandmarkSide() { return m_landmarkSide; }

  // The face that follows the categories table: record {landmark id}, key
  // the internal category id.
  class CLandmarksCategoriesForeignTable : public IForeignTable {
   public:
    // Undoes one mapping insert: removes the record {landmark -> category}
    // that it added (the last such one), not another category's.
    class CInsertTransactionOperation : public ITransactionOperation {
     public:
      CInsertTransactionOperation(CLandmarksCategoriesMappingTable& mapping, uint32 landmark, uint32 category)
          : m_mapping(mapping), m_landmark(landmark), m_category(category) {}
      bool Undo() override { return m_mapping.Remove(m_landmark, m_category, true); }

     private:
      CLandmarksCategoriesMappingTable& m_mapping;
      uint32 m_landmark;
      uint32 m_category;
    };
    CLandmarksCategoriesForeignTable(CLandmarksCategoriesMappingTable& mapping) : m_mapping(mapping) {}
    // Adds {landmark -> category} and its undo step.
    bool OnInsert(dbrecord& record, const void* key, CLandmarkTransaction& transaction) override;
    // Removes the record {landmark -> category}.
    bool OnDelete(dbrecord& record, const void* key) override;
    bool OnUpdate(dbrecord&, dbrecord&, const void*, const void*, CLandmarkTransaction&) override { return true; }

   private:
    CLandmarksCategoriesMappingTable& m_mapping;
  };
  CLandmarksCategoriesForeignTable& CategorySide() { return m_categorySide; }

  CLandmarksCategoriesMappingTable() : m_landmarkSide(*this), m_categorySide(*this) {}
  ~CLandmarksCategoriesMappingTable() override { Close(); }

 private:
  CLandmarkItemsForeignTable m_landmarkSide;
  CLandmarksCategoriesForeignTable m_categorySide;
};

class CJSRLandmarksCategoriesTable : public dbTable7 {
 public:
  // Undoes one membership insert: removes the record {c + 1 -> landmark}
  // that it added (the last such one), not another member's.
  class CInsertTransactionOperation : public ITransactionOperation {
   public:
    CInsertTransactionOperation(CJSRLandmarksCategoriesTable& table, uint32 key, uint32 landmark)
        : m_table(table), m_key(key), m_landmark(landmark) {}
    bool Undo() override { return m_table.RemoveRecord(m_key, m_landmark, true); }

   private:
    CJSRLandmarksCategoriesTable& m_table;
    uint32 m_key;
    uint32 m_landmark;
  };

  static const wchar kTableName[];
  enum : uint32 { kMaxCategories = 32767, kMaxInternalId = 32766 };
  static uint32 ToInternal(uint32 external);
  static uint32 ToExternal(uint32 internal);
  // External ids 15 to 29 never name a category (they would alias the
  // stored ids of built-ins 8 to 14).
  static bool IsExternalId(uint32 id) { return id < 15 || id >= 30; }

  ~CJSRLandmarksCategoriesTable() override { Close(); }
  int CreateTable(dbDatabase& db);
  bool Open(dbDatabase& db);
  dbrecord* GetCopyRecord() override;
  // The mapping, whose categories face follows this table.
  void SetMapping(CLandmarksCategoriesMappingTable* mapping) {
    m_mapping = mapping;
    m_foreign = mapping ? &mapping->CategorySide() : nullptr;
  }

  // The record's id becomes the new external id.
  bool AddCategory(CJSRLandmarkCategoryRecord& record);
  // The scratch record (overwritten by the next call), or null.
  CJSRLandmarkCategoryRecord* GetCategory(uint32 id);
  // Rewrites the record stored under the record's id.
  bool UpdateCategory(CJSRLandmarkCategoryRecord& record, bool allowGrowth);
  bool DeleteCategory(uint32 id);
  int32 GetMemberCount(uint32 id);
  uint32 GetCategoryCount() const { return uint32(m_ids.size()); }
  uint32 GetCategoryIdAt(uint32 index) const;
  bool HasCategory(uint32 id) const;
  // Error type 9 for an unknown category, 7 for a failed insert (undone).
  bool AddMember(uint32 id, uint32 landmark);
  bool RemoveMember(uint32 id, uint32 landmark);
  // The member ids in key order, each once.
  bool EnumerateMembers(uint32 id, std::vector<uint32>& out);
  // Removes the membership record {internal + 1 -> landmark}.
  bool RemoveMembershipRecord(uint32 internal, uint32 landmark) { return RemoveRecord(internal + 1, landmark, false); }
  // Removes the first (last: the latest) record {key -> value}.
  bool RemoveRecord(uint32 key, uint32 value, bool last);

 private:
  IForeignTable* m_foreign = nullptr;
  bool LoadIds();
  std::vector<uint32> m_ids;  // internal ids
  CJSRLandmarkCategoryRecord m_scratch;
  CLandmarksCategoriesMappingTable* m_mapping = nullptr;
};

// One uint32 value record.
class CInternalRecord : public dbrecord {
 public:
  explicit CInternalRecord(uint32 v = 0) : value(v) {}
  bool read(tq7PStream& s) override { return s.ReadUInt32(&value) != 0; }
  bool write(tq7PStream& s) override { return s.WriteUInt32(value) != 0; }
  uint32 value;
};
