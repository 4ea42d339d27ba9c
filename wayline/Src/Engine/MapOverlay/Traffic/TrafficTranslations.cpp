/*
 * Maps a language to one of eleven database files, opens that file for look-ups or requests its
 * contents, and builds the file from the payload that arrives. Open remembers a request in
 * m_PendingLanguage, and Store accepts a payload for that language alone. Store does not open what
 * it has written, so Open has to be called again before GetText can use the new texts. The lock
 * guards the languages and the folder; GetText takes no lock itself.
 */
#include "Engine/MapOverlay/Traffic/TrafficTranslations.h"

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"

// "eng" has to stay first, since index 0 is the fallback of ChooseLanguage and PathOf. The count
// 11 is repeated in the loops and checks that use the list.
const char* const CTrafficManager::TTranslations::kTranslationLanguages[11] = {"eng", "chn", "dan", "deu", "fin", "fra",
                                                                     "ita", "nor", "por", "spa", "swe"};

const tq7PAString& CTrafficManager::TTranslations::NotAvailable() {
  static const tq7PAString* const text = new tq7PAString("N/A");
  return *text;
}

namespace {

TLanguageCode CodeOf(uint32 index) {
  TLanguageCode code;
  code.language = TLanguageCode::Letters(CTrafficManager::TTranslations::kTranslationLanguages[index]);
  return code;
}

// The entry whose letters a language field holds; -1 when none.
int32 IndexOfLetters(uint32 letters) {
  for (uint32 i = 0; i < 11; ++i)
    if (TLanguageCode::Letters(CTrafficManager::TTranslations::kTranslationLanguages[i]) == letters) return int32(i);
  return -1;
}

}  // namespace

bool CTrafficManager::TTranslations::TRecord::read(tq7PStream& stream) {
  uint8 n;
  if (!stream.ReadUInt8(&n)) return false;
  char buffer[256];
  if (n && stream.Read(buffer, n) != n) return false;
  text = tq7PAString(buffer, n);
  return true;
}

bool CTrafficManager::TTranslations::TRecord::write(tq7PStream& stream) {
  // The length is stored in one byte, so the text is cut at 255 bytes. Without the cut a text of
  // 300 bytes would be written with the length 44.
  const uint32 n = text.GetLength() > 255 ? 255 : text.GetLength();
  return stream.WriteUInt8(uint8(n)) && (n == 0 || stream.Write(text.GetString(), n) == n);
}

CTrafficManager::TTranslations::TTranslations() {}

CTrafficManager::TTranslations::~TTranslations() { CloseDatabase(); }

void CTrafficManager::TTranslations::SetFolder(const wchar* folder) {
  tq7PAutoLock lock(m_lock);
  m_folder.Empty();
  if (folder) m_folder.Append(folder);
  const uint32 n = m_folder.GetLength();
  if (n && m_folder[n - 1] != wchar('/')) m_folder.AppendChar(wchar('/'));
}

tq7PWString CTrafficManager::TTranslations::PathOf(uint32 languageIndex) const {
  tq7PWString path(m_folder);
  tq7PAString name;
  name.Format("TrafficTranslations_%s.db", kTranslationLanguages[languageIndex < 11 ? languageIndex : 0]);
  for (uint32 i = 0; i < name.GetLength(); ++i) path.AppendChar(wchar(name[i]));
  return path;
}

uint32 CTrafficManager::TTranslations::ChooseLanguage(const TLanguageCode& language) {
  int32 best = 0;
  uint32 chosen = 0;
  for (uint32 i = 0; i < 11; ++i) {
    TLanguageCode entry(kTranslationLanguages[i]);
    const int32 score = TLanguageCode::GetMatchScore(language, entry);
    // A score has to beat the best so far, so a tie keeps the earlier entry and a score of 0
    // leaves index 0 chosen.
    if (score > best) {
      best = score;
      chosen = i;
      if (score == 12) break;
    }
  }
  return chosen;
}

void CTrafficManager::TTranslations::CloseDatabase() {
  // The table lives in the database and is closed before it. m_tableOpen is true only while both
  // are open.
  if (m_tableOpen) m_table.Close();
  m_tableOpen = false;
  if (m_db.is_open()) m_db.Close(false);
}

bool CTrafficManager::TTranslations::OpenDatabase(const tq7PWString& path) {
  CloseDatabase();
  if (m_db.OpenFile(path.GetString(), nullptr, true, 0, 0) != 1) return false;
  tq7PWString name(kTableName);
  if (m_table.Open(m_db, name.GetString(), 0, false) != 1) {
    m_db.Close(false);
    return false;
  }
  m_tableOpen = true;
  return true;
}

void CTrafficManager::TTranslations::Open(uint32 mapId, const TLanguageCode& language, CTrafficDownloader* downloader,
                                CTrafficDownloader::IListener* listener, bool downloadAllowed) {
  tq7PAutoLock lock(m_lock);
  if (m_tableOpen && language == m_CurrentLanguage) return;
  const uint32 chosen = ChooseLanguage(language);
  const tq7PWString path = PathOf(chosen);
  if (tq7PFiles::Exists(path.GetString()) && OpenDatabase(path)) {
    // The language asked for is kept, not the entry chosen for it, so the same request returns
    // early next time even when it fell back to "eng".
    m_CurrentLanguage = language;
    return;
  }
  if (!downloadAllowed || !downloader) return;
  const TLanguageCode code = CodeOf(chosen);
  // A request for this language is already under way. Asking for a different one replaces the
  // pending language, and Store then refuses a late reply to the earlier request.
  if (m_PendingLanguage.language == code.language) return;
  if (downloader->RequestTranslation(mapId, code, listener)) m_PendingLanguage = code;
}

bool CTrafficManager::TTranslations::Store(const TLanguageCode* language, const uint8* data, uint32 size) {
  tq7PAutoLock lock(m_lock);
  if (!data || !language) {
    m_PendingLanguage = TLanguageCode();
    return true;
  }
  // Only the language asked for is taken, and its file is named from the
  // fixed list, never from the reply's bytes.
  const int32 index = IndexOfLetters(language->language);
  if (index < 0 || m_PendingLanguage.language != language->language) {
    TQ7_LOG(TQ7_LOG_ERROR, "Traffic translations of a language not asked for");
    return false;
  }
  const tq7PWString path = PathOf(uint32(index));
  if (tq7PFiles::Exists(path.GetString())) {
    // A file that opens stays; one that does not is replaced.
    dbDatabase probe;
    TTranslationTable table;
    tq7PWString name(kTableName);
    bool good = probe.OpenFile(path.GetString(), nullptr, true, 0, 0) == 1 &&
                table.Open(probe, name.GetString(), 0, false) == 1;
    if (good) table.Close();
    if (probe.is_open()) probe.Close(false);
    if (good) return true;
  }
  tq7PWString work(path);
  work.Append(tq7PWString(".tmp").GetString());
  // A working file left by an interrupted run must not get in the way of the new one.
  tq7PFiles::DeleteFile(work.GetString());
  bool ok = false;
  // A payload that ends early is the reply's fault; only a database that
  // cannot be written asks the storage to make room.
  bool payloadShort = false;
  {
    dbDatabase db;
    TTranslationTable table;
    tq7PWString name(kTableName);
    tq7PBinMem in(const_cast<uint8*>(data), size);
    uint32 count = 0;
    ok = db.Create(path.GetString(), work.GetString(), 0) == 1 &&
         table.Create(db, name.GetString(), 0, true, false, 0, 0, false) == 1;
    if (ok && !in.ReadUInt32(&count)) {
      ok = false;
      payloadShort = true;
    }
    // The count comes from the payload and is not relied on: the loop ends at the first entry that
    // cannot be read whole. One entry with a text of 4 bytes needs 4 + 2 + 1 + 4 = 11 bytes, so a
    // payload of 10 fails at the text.
    for (uint32 i = 0; ok && i < count; ++i) {
      uint16 code;
      uint8 n;
      char text[256];
      if (!in.ReadUInt16(&code) || !in.ReadUInt8(&n) || (n != 0 && in.Read(text, n) != n)) {
        ok = false;
        payloadShort = true;
        break;
      }
      TRecord record;
      record.text = tq7PAString(text, n);
      // A failed insert ends the loop with payloadShort still false, so it counts as a storage
      // failure and leads to the clean-up call.
      ok = table.Insert(code, record, 0, 0) == 1;
    }
    if (ok) ok = table.Close() == 1;
    // Close stands first in the condition so that it runs after a failure too; with the operands
    // swapped a failed build would leave the database open here.
    ok = db.Close(ok) == 1 && ok;
  }
  if (!ok) {
    tq7PFiles::DeleteFile(work.GetString());
    // The final file is only ever replaced whole; one left torn by an
    // earlier run goes too.
    if (tq7PFiles::Exists(path.GetString())) tq7PFiles::DeleteFile(path.GetString());
    if (!payloadShort && m_cleanUp) m_cleanUp(m_cleanUpContext);
    return false;
  }
  m_PendingLanguage = TLanguageCode();
  return true;
}

const tq7PAString& CTrafficManager::TTranslations::GetText(uint32 code) {
  if (!m_tableOpen) return NotAvailable();
  TTranslationTable::iterator it = m_table.Find(code);
  if (it.empty() || m_table.ReadRecord(it, m_Record, 0) != 1) {
    // m_Record still holds the text of an earlier look-up, which would otherwise be returned for
    // this code.
    m_Record.text = "N/A";
  }
  return m_Record.text;
}

TLanguageCode CTrafficManager::TTranslations::GetCurrentLanguage() {
  tq7PAutoLock lock(m_lock);
  return m_CurrentLanguage;
}

TLanguageCode CTrafficManager::TTranslations::GetPendingLanguage() {
  tq7PAutoLock lock(m_lock);
  return m_PendingLanguage;
}

// Open makes no request for a language that is already pending, so after a failed download this
// call is what lets the same language be requested again.
void CTrafficManager::TTranslations::ClearPending() {
  tq7PAutoLock lock(m_lock);
  m_PendingLanguage = TLanguageCode();
}
