/*
 * Opens a voice file and turns a list of sound ids into one continuous stream of recorded sound.
 * Open comes first: it swaps the held file bundle, checks the data file header and takes the
 * voice's language from the description of the installed content. JoinSections then maps the ids
 * to section names and appends what it finds; with no file bundle held it returns an empty stream.
 */
#include "Sound/SoundBundle.h"

#include "Platform/Files/DataFileHeader.h"
#include "Platform/Periphery/EngineServices.h"

namespace tq7Api {
namespace Sound {

namespace {
const char* const kSectionNameTable[kSectionNames] = {
#include "Sound/SoundNames.inc"
};
}  // namespace

const char* SectionName(uint32 id) { return id < kSectionNames ? kSectionNameTable[id] : nullptr; }

// --- Bundle ---

Bundle::~Bundle() { ReleaseBundle(); }

void Bundle::ReleaseBundle() { m_bundle.Release(); }

int32 Bundle::Open(const wchar* path) {
  // Reset before anything can fail, so a reused object does not report the previous voice's
  // language.
  m_language.language = m_language.region = m_language.script = 0;
  ReleaseBundle();
  CFileBundle* bundle = new CFileBundle();
  if (!bundle || !m_bundle.Make(bundle)) return -14;
  if (!bundle->Open(path)) return -11;
  tq7PBuffBinFile* file = bundle->GetFile();
  if (!file || !file->SeekToBegin()) return -15;
  TDataFileHeader header;
  if (ReadDataFileHeader(*file, header) != 1 || !(header.flags & TDataFileHeader::kSizeMatches) ||
      (header.contentType != 4 && header.contentType != 5))
    return -15;
  IEngineServices* services = TQ7GetEngineServices();
  IInstalledContent* content = services ? services->GetContentManager() : nullptr;
  // The key has the content type above the content id: type 4 with id 7 asks for
  // 0x0000000400000007.
  IContentItem* item = content ? content->FindAvailable((uint64(header.contentType) << 32) | header.contentId)
                               : nullptr;
  IContentDescription* description = item ? item->GetDescription() : nullptr;
  // A voice without a description still opens; its language stays zero.
  if (!description) return 0;
  tq7PAString text = description->GetLanguageText();
  TLanguageCode parsed(text.GetString(), TLanguageCode::enDefaults);
  m_language = parsed;
  return 0;
}

tq7PBinMem* Bundle::JoinSections(const IdList& ids) {
  tq7PBinMem* stream = new tq7PBinMem();
  if (!stream) return nullptr;
  if (!m_bundle.Get()) return stream;
  for (uint32 i = 0; i < ids.GetCount(); ++i) {
    const char* name = SectionName(ids.GetAt(i));
    // Ids without a name or section are skipped, so a gap shortens the prompt instead of failing
    // it.
    if (!name) continue;
    CFileReader* section = m_bundle.Get()->FindSection(name);
    if (!section) continue;
    const uint64 size = section->GetSize();
    if (size <= 0xFFFFFFFFu) stream->CopyFrom(*section, 0, stream->GetPosition(), uint32(size));
    delete section;
  }
  return stream;
}

}  // namespace Sound
}  // namespace tq7Api
