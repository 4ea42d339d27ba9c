// Voice bundles: one file per voice with every recorded phrase as a named
// section. A list of sound ids becomes one sound source over a memory
// stream holding the matching sections back to back.
#pragma once
#include "Platform/Files/FileBundle.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Streams/MemStream.h"
#include "Sound/SoundSources.h"

namespace tq7Api {
namespace Sound {

enum { kSectionNames = 114 };
// The section name of a sound id (below kSectionNames).
const char* SectionName(uint32 id);

// Keeps an opened voice bundle alive while its prompt plays.
class Bundle : public tq7Alloc {
 public:
  enum { kRecorded = 0, kSpeech = 1 };
  explicit Bundle(uint32 kind) : m_kind(kind) {}
  virtual ~Bundle();

  // 0 success; -14 out of memory; -11 the file cannot be opened; -15 not a
  // voice bundle.
  int32 Open(const wchar* path);
  const TLanguageCode& GetLanguage() const { return m_language; }
  // Clears the list and adds one section of the ids' joined sections.
  // 0 success; -4 a speech bundle; -15 no ids; -14 out of memory.
  template <typename List>
  int32 FillSourceList(List& list, const IdList& ids);

  // The sections of the ids back to back in a new stream (null: no memory).
  tq7PBinMem* JoinSections(const IdList& ids);

 private:
  void ReleaseBundle();

  uint32 m_kind;
  TSharedRef<CFileBundle> m_bundle;
  TLanguageCode m_language;
};

template <typename List>
int32 Bundle::FillSourceList(List& list, const IdList& ids) {
  if (m_kind == kSpeech) return -4;
  if (ids.GetCount() == 0) return -15;
  list.Clear();
  tq7PBinMem* stream = JoinSections(ids);
  if (!stream) return -14;
  BundleSection* section = new BundleSection(ISound::TMimeType(m_kind), stream);
  if (!section) {
    delete stream;
    return -14;
  }
  if (!section->HasStream()) {
    delete section;
    return -14;
  }
  const int32 added = list.Add(*section);
  delete section;
  return added == 0 ? 0 : -14;
}

}  // namespace Sound
}  // namespace tq7Api
