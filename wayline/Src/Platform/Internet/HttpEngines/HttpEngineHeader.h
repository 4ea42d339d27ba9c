// The parsed response header of one HTTP transfer.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/tree.h"

struct tq7PAStringLess {
  bool operator()(const tq7PAString& a, const tq7PAString& b) const;
};

class HttpEngineHeader : public tq7Alloc {
 public:
  explicit HttpEngineHeader(const tq7PAString& text = tq7PAString(), int mode = 0);
  virtual ~HttpEngineHeader() {}

  // 1 when text holds a complete header; mode 1 updates only known names.
  virtual int Parse(const tq7PAString& text, int mode, int reset);
  virtual tq7PAString GetFileName() const { return GetValue("X-TQ7-FILENAME"); }
  virtual int GetStatus() const { return m_status; }
  virtual tq7PAString GetStatusText() const { return m_statusText; }
  virtual int64 GetContentSize() const;
  virtual int64 GetUncompressedSize() const;
  virtual int64 GetOffset() const { return Number("X-TQ7-OFFSET"); }
  virtual tq7PAString GetValue(const tq7PAString& name) const;
  virtual tq7PAString GetSession() const { return GetValue("X-TQ7-SESSION"); }
  virtual tq7PAString GetEncoding() const { return GetValue("X-TQ7-ENCODING"); }
  virtual void Clear();
  virtual void SetText(const tq7PAString& text);
  virtual uint32 GetCount() const { return m_values.size(); }
  virtual tq7PAString GetName(uint32 i) const;
  virtual tq7PAString GetValueAt(uint32 i) const;

  const tq7PAString& GetRawText() const { return m_raw; }

 private:
  void ResetMap();
  int64 Number(const char* name) const;

  int m_status;
  tq7PAString m_statusText;
  tq7PAString m_raw;
  tq7std::map<tq7PAString, tq7PAString, tq7PAStringLess> m_values;
};
