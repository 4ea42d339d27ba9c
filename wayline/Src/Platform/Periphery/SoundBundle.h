// Voice bundles: one file per voice with every recorded phrase as a named
// section. A list of sound ids becomes one sound source over a memory
// stream holding the matching sections back to back.
#pragma once
#include "Platform/Files/FileBundle.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/stl/vector.h"

namespace tq7Api {

class ISoundSource {
 public:
  virtual ~ISoundSource() {}
  virtual tq7PStream* GetStream() const = 0;
};

namespace Sound {

typedef tq7std::vector<uint16> IdList;
enum { kSectionNames = 114 };
// The section name of a sound id (below kSectionNames).
const char* SectionName(uint32 id);

}  // namespace Sound

class ISound {
 public:
  virtual ~ISound() {}
  virtual const Sound::IdList& GetIds() const = 0;
};

namespace Sound {

// A memory stream shared by the copies of a source (atomic count).
class TSharedStream {
 public:
  TSharedStream() {}
  TSharedStream(const TSharedStream& other);
  TSharedStream& operator=(const TSharedStream& other);
  ~TSharedStream() { Release(); }
  // Takes the stream; false (stream destroyed) when the count cannot be made.
  bool Make(tq7PBinMem* stream);
  void Release();
  tq7PBinMem* Get() const { return m_pStream; }
  int32 GetCount() const;

 private:
  int32* m_pCount = nullptr;
  tq7PBinMem* m_pStream = nullptr;
};

class BaseSoundSource : public ISoundSource, public tq7Alloc {
 public:
  explicit BaseSoundSource(uint32 kind) : m_kind(kind) {}
  uint32 GetKind() const { return m_kind; }

 private:
  uint32 m_kind;
};

class BundleSection : public BaseSoundSource {
 public:
  // Takes the stream (positioned at its beginning).
  BundleSection(uint32 kind, tq7PBinMem* stream);
  BundleSection(const BundleSection& other) = default;
  tq7PStream* GetStream() const override { return m_stream.Get(); }
  bool HasStream() const { return m_stream.Get() != nullptr; }

 private:
  TSharedStream m_stream;
};

class Bundle : public tq7Alloc {
 public:
  enum { kRecorded = 0, kSpeech = 1 };
  explicit Bundle(uint32 kind) : m_kind(kind) {}
  virtual ~Bundle();

  // 0 success; -14 out of memory; -11 the file cannot be opened; -15 not a
  // voice bundle.
  int32 Open(const wchar* path);
  const TLanguageCode& GetLanguage() const { return m_language; }
  // 0 success; -4 a speech bundle; -15 no ids; -14 out of memory.
  template <typename List>
  int32 FillSourceList(List& list, const ISound& sound);

  // The sections of the ids back to back in a new stream (null: no memory).
  tq7PBinMem* JoinSections(const IdList& ids);

 private:
  void ReleaseBundle();

  uint32 m_kind;
  int32* m_pCount = nullptr;
  CFileBundle* m_pBundle = nullptr;
  TLanguageCode m_language;
};

template <typename List>
int32 Bundle::FillSourceList(List& list, const ISound& sound) {
  if (m_kind == kSpeech) return -4;
  const IdList& ids = sound.GetIds();
  if (ids.empty()) return -15;
  list.Clear();
  tq7PBinMem* stream = JoinSections(ids);
  if (!stream) return -14;
  BundleSection* section = new BundleSection(m_kind, stream);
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
  return added ? 0 : -14;
}

}  // namespace Sound
}  // namespace tq7Api
