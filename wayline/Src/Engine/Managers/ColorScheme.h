// The colour scheme of a layer manager: loads ".lgd" scheme files into the
// working layers (with the colour fade), saves them, lists the layers to an
// editor by group and item, restores the built-in look and applies edits.
//
// File: a 64-byte content header, a uint32 check word (XOR of the eight
// words at 68-99) at 64, then a record database based at 68 with one table
// "Layers_Prop" keyed by property key.
#pragma once
#include <ColorSchemeApi.h>
#include "Platform/Files/ContentHeader.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

class CLayerMgr;

class CColorScheme : public tq7Api::IColorScheme, public tq7Alloc {
 public:
  enum { kCheckOffset = 64, kBase = 68, kCheckedWords = 8, kMinFreeSpace = 102400 };
  enum { kOk = 0, kBadContent = -1, kExists = -5, kIoFailed = -6, kMissing = -11, kNoMemory = -14 };

  explicit CColorScheme(CLayerMgr* manager) : m_pLayerMgr(manager) {}
  ~CColorScheme() override {}

  int32 Load(const tq7Api::IString& path) override;
  int32 Save(const tq7Api::IString& path, bool overwrite) override;
  int32 GetGroupsCount() override;
  tq7Api::IString& GetGroupName(int32 group) override;
  int32 GetGroupItemsCount(int32 group) override;
  tq7Api::scheme::IItem* GetGroupItem(int32 group, int32 item) override;
  void LoadDefault() override;
  void ApplyChanges() override;

  const tq7ApiImpl::TStringImpl& GetName() const { return m_name; }

  static bool ReadColorSchemeHeader(tq7PStream& stream, Products::TContentHeader& header);

 private:
  tq7ApiImpl::TStringImpl m_groupName;
  tq7ApiImpl::TStringImpl m_name;
  CLayerMgr* m_pLayerMgr;
};
