/*
 * Opens a sound bundle file and joins chosen sections of it into one memory stream that sound
 * sources can share. Open checks the file's header and looks up the language of its content item,
 * JoinSections turns ids into section names and appends what it finds, and BundleSection takes
 * over a stream. Bundle and stream each have a separately allocated atomic counter, and the
 * release that brings it to zero frees both counter and object.
 */
#include "Platform/Periphery/SoundBundle.h"

#include "Platform/Files/DataFileHeader.h"
#include "Platform/Periphery/EngineServices.h"

namespace tq7Api {
namespace Sound {

namespace {
const char* const kSectionNameTable[kSectionNames] = {
#include "Platform/Periphery/SoundNames.inc"
};
}  // namespace

const char* SectionName(uint32 id) { return id < kSectionNames ? kSectionNameTable[id] : nullptr; }

// --- TSharedStream ---

TSharedStream::TSharedStream(const TSharedStream& other) : m_pCount(other.m_pCount), m_pStream(other.m_pStream) {
  if (m_pCount) __atomic_add_fetch(m_pCount, 1, __ATOMIC_ACQ_REL);
}

TSharedStream& TSharedStream::operator=(const TSharedStream& other) {
  if (this != &other) {
    // The new count is raised before the old one is dropped, so a stream that both sides share
    // does not reach zero in between.
    if (other.m_pCount) __atomic_add_fetch(other.m_pCount, 1, __ATOMIC_ACQ_REL);
    Release();
    m_pCount = other.m_pCount;
    m_pStream = other.m_pStream;
  }
  return *this;
}

bool TSharedStream::Make(tq7PBinMem* stream) {
  Release();
  int32* count = static_cast<int32*>(TQ7Alloc(sizeof(int32)));
  if (!count) {
    // The stream belongs to Make from the call on, so a failure deletes it; BundleSection
    // therefore rewinds it only after success.
    delete stream;
    return false;
  }
  *count = 1;
  m_pCount = count;
  m_pStream = stream;
  return true;
}

void TSharedStream::Release() {
  if (m_pCount && __atomic_sub_fetch(m_pCount, 1, __ATOMIC_ACQ_REL) == 0) {
    TQ7Free(m_pCount);
    delete m_pStream;
  }
  m_pCount = nullptr;
  m_pStream = nullptr;
}

int32 TSharedStream::GetCount() const { return m_pCount ? __atomic_load_n(m_pCount, __ATOMIC_ACQUIRE) : 0; }

// --- BundleSection ---

BundleSection::BundleSection(uint32 kind, tq7PBinMem* stream) : BaseSoundSource(kind) {
  if (m_stream.Make(stream)) stream->SeekToBegin();
}

// --- Bundle ---

Bundle::~Bundle() { ReleaseBundle(); }

void Bundle::ReleaseBundle() {
  if (m_pCount && __atomic_sub_fetch(m_pCount, 1, __ATOMIC_ACQ_REL) == 0) {
    TQ7Free(m_pCount);
    delete m_pBundle;
  }
  m_pCount = nullptr;
  m_pBundle = nullptr;
}

int32 Bundle::Open(const wchar* path) {
  m_language.language = m_language.region = m_language.script = 0;
  ReleaseBundle();
  CFileBundle* bundle = new CFileBundle();
  int32* count = bundle ? static_cast<int32*>(TQ7Alloc(sizeof(int32))) : nullptr;
  if (!count) {
    delete bundle;
    return -14;
  }
  *count = 1;
  m_pCount = count;
  m_pBundle = bundle;
  // The members already own the bundle here, so the failure returns below leave it to the next
  // Open or the destructor.
  if (!bundle->Open(path)) return -11;
  tq7PBuffBinFile* file = bundle->GetFile();
  if (!file || !file->SeekToBegin()) return -15;
  TDataFileHeader header;
  if (ReadDataFileHeader(*file, header) != 1 || !(header.flags & TDataFileHeader::kSizeMatches) ||
      (header.contentType != 4 && header.contentType != 5))
    return -15;
  IEngineServices* services = TQ7GetEngineServices();
  IContentManager* content = services ? services->GetContentManager() : nullptr;
  // The key has the content type in its upper 32 bits and the id in its lower ones: type 4 with id
  // 0x10 gives 0x0000000400000010.
  IContentItem* item = content ? content->FindAvailable((uint64(header.contentType) << 32) | header.contentId)
                               : nullptr;
  IContentDescription* description = item ? item->GetDescription() : nullptr;
  // A missing description is not an error: the bundle stays open and its language stays at zero.
  if (!description) return 0;
  tq7PAString text = description->GetLanguageText();
  TLanguageCode parsed(text.GetString(), TLanguageCode::enDefaults);
  m_language = parsed;
  return 0;
}

tq7PBinMem* Bundle::JoinSections(const IdList& ids) {
  tq7PBinMem* stream = new tq7PBinMem();
  if (!stream) return nullptr;
  if (!m_pBundle) return stream;
  // Sections are appended in the order of the ids, a repeated id twice; unknown ids and sections
  // not found are skipped.
  for (uint32 i = 0; i < ids.size(); ++i) {
    const char* name = SectionName(ids[i]);
    if (!name) continue;
    CFileReader* section = m_pBundle->FindSection(name);
    if (!section) continue;
    const uint64 size = section->GetSize();
    if (size <= 0xFFFFFFFFu) stream->CopyFrom(*section, 0, stream->GetPosition(), uint32(size));
    delete section;
  }
  return stream;
}

}  // namespace Sound
}  // namespace tq7Api
