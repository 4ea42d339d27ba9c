// Tables that follow another landmark table, and the undoable steps of one
// landmark-database change. A transaction lives for one insert or update;
// when a later step fails its recorded steps are undone, last first.
#pragma once
#include "Platform/Database/db_record.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class ITransactionOperation {
 public:
  virtual ~ITransactionOperation() {}
  virtual bool Undo() = 0;
};

class CLandmarkTransaction {
 public:
  CLandmarkTransaction() {}
  CLandmarkTransaction(const CLandmarkTransaction&) = delete;
  CLandmarkTransaction& operator=(const CLandmarkTransaction&) = delete;
  ~CLandmarkTransaction() { Forget(); }
  // Takes the step (deleted when it cannot be kept: false).
  bool Append(ITransactionOperation* op) {
    if (!op) return false;
    if (!m_ops.push_back(op)) {
      delete op;
      return false;
    }
    return true;
  }
  // Undoes every step, last first, then forgets them.
  void Rollback() {
    for (uint32 i = m_ops.size(); i > 0; --i) m_ops[i - 1]->Undo();
    Forget();
  }
  void Forget() {
    for (uint32 i = 0; i < m_ops.size(); ++i) delete m_ops[i];
    m_ops.clear();
  }
  uint32 size() const { return m_ops.size(); }

 private:
  tq7std::vector<ITransactionOperation*> m_ops;
};

class IForeignTable {
 public:
  virtual ~IForeignTable() {}
  virtual bool OnInsert(dbrecord& record, const void* key, CLandmarkTransaction& transaction) = 0;
  virtual bool OnDelete(dbrecord& record, const void* key) = 0;
  virtual bool OnUpdate(dbrecord& oldRecord, dbrecord& newRecord, const void* oldKey, const void* newKey,
                        CLandmarkTransaction& transaction) = 0;
};
