/*
 * Supplies players with the bytes or text behind a sound, and sounds with the text to display.
 * Stream sources pass calls on to a shared stream and answer -11 while none is open, so a stream
 * has to be attached before reading. The speech source parses a tagged string once, in its
 * constructor, and then serves body and language from its own fields.
 */
#include "Sound/SoundSources.h"

#include <algorithm>

#include "Platform/Files/FileUtils.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

namespace tq7Api {
namespace Sound {

namespace {
// Not owned: nothing here deletes it, so whoever installed it must install null before destroying
// it, because GetText calls through this pointer.
IDisplayedPromptSource* g_promptSource = nullptr;
}  // namespace

void SetDisplayedPromptSource(IDisplayedPromptSource* source) { g_promptSource = source; }
IDisplayedPromptSource* GetDisplayedPromptSource() { return g_promptSource; }

IString* IdList::GetText() const {
  IDisplayedPromptSource* audio = g_promptSource;
  if (!audio) {
    TQ7_ASSERT_TEXT(false, "pAudio != NULL");
    return nullptr;
  }
  tq7PWString text;
  audio->GetDisplayedPrompt(text, *this);
  tq7ApiImpl::TStringImpl* out = new tq7ApiImpl::TStringImpl();
  out->Assign(text.GetString());
  return out;
}

namespace Tts {
IString* TextList::GetText() const {
  tq7ApiImpl::TStringImpl* out = new tq7ApiImpl::TStringImpl();
  out->Assign(m_display.GetString());
  return out;
}
}  // namespace Tts

// --- stream sources ---

void BaseSoundSource::Assign(const ISoundSource& other) {
  const BaseSoundSource& source = static_cast<const BaseSoundSource&>(other);
  // Only the reference is copied, so both sources then move one common stream position: a seek
  // through one is seen by the other.
  m_stream = source.m_stream;
  m_kind = source.m_kind;
}

bool BaseSoundSource::IsOpen() const {
  // A memory stream with no bytes yet is an open, empty stream.
  tq7PStream* s = m_stream.Get();
  return s && (s->IsOpen() || s->GetStreamType() == TQ7_STREAM_MEMORY);
}

int32 BaseSoundSource::Read(void* buffer, int32 count) {
  if (!IsOpen()) return -11;
  // A negative count must stop here, since the cast below would turn it into a huge unsigned size.
  if (count <= 0) return 0;
  return int32(m_stream.Get()->Read(buffer, uint32(count)));
}

int32 BaseSoundSource::Seek(int32 offset, int32 origin) {
  if (!IsOpen()) return -11;
  return m_stream.Get()->Seek(offset, origin) ? 0 : -6;
}

int32 BaseSoundSource::GetPosition() const {
  if (!IsOpen()) return -11;
  return int32(m_stream.Get()->GetPosition());
}

int32 BaseSoundSource::GetSize() const {
  if (!IsOpen()) return -11;
  return int32(m_stream.Get()->GetSize());
}

bool File::Open(const wchar* path) {
  tq7PBinFile* file = new tq7PBinFile();
  bool ok = file && file->Open(path, 2, 0, 0);
  if (ok) {
    tq7PWString extension(path);
    tq7PFiles::GetExtension(extension);
    const wchar* wanted = m_kind == ISound::eMimeMp3 ? u"mp3" : u"tts";
    if (TQ7StrICmp(extension.GetString(), wanted) != 0) {
      file->Close();
      ok = false;
    }
  }
  // Handed over even when opening failed, so that the shared reference deletes the file; any
  // earlier stream is let go either way.
  m_stream.Make(file);
  return ok;
}

BundleSection::BundleSection(ISound::TMimeType kind, tq7PStream* stream) : BaseSoundSource(kind) {
  // Make deletes the stream when it returns false, so the rewind may run only after it succeeds.
  if (stream && m_stream.Make(stream)) stream->SeekToBegin();
}

// --- speech sources ---

namespace Tts {

TtsSoundSource::TtsSoundSource(const Text& text, TTtsMimeType kind) : m_ttsKind(kind) {
  const tq7PWString& t = text.GetString();
  if (t.IsEmpty()) {
    TQ7_LOG(TQ7_LOG_ERROR, "[TtsSoundSource] Invalid sound source.");
    return;
  }
  // For "S[en-US]Turn left" open is 1 and close is 7: the language is the 5 characters between,
  // and the body starts at index 8.
  const int32 open = t.Find(u'['), close = t.Find(u']');
  const wchar tag = t[0];
  if ((tag != u'P' && tag != u'S' && tag != u'R') || open < 1 || close < 1 || close <= open) {
    TQ7_LOG(TQ7_LOG_ERROR, "[TtsSoundSource] Malformed string.");
    return;
  }
  tq7PAString language(tq7PWString(t.GetString() + open + 1, uint32(close - open - 1)));
  tq7PWString body;
  if (tag == u'P') {
    const int32 from = t.Find(u'('), to = t.Find(u')');
    if (from >= 0 && to > from) body.AssignN(t.GetString() + from + 1, uint32(to - from - 1));
    language.Append("-0");
  } else {
    body.Assign(t.GetString() + close + 1);
  }
  TLanguageCode code;
  if (!TLanguageCode::Parse(language.GetString(), &code)) {
    code = TLanguageCode();
    TQ7_LOG(TQ7_LOG_ERROR, "Broken iso");
  }
  m_language.SetCode(code.language);
  m_country.SetCode(code.region);
  m_script.SetCode(code.script);
  m_text.Set(body.GetString());
  m_length = int32(body.GetLength());
}

void TtsSoundSource::Assign(const ISoundSource& other) {
  const TtsSoundSource& source = static_cast<const TtsSoundSource&>(other);
  m_text = source.m_text;
  m_language = source.m_language;
  m_country = source.m_country;
  m_script = source.m_script;
  m_ttsKind = source.m_ttsKind;
  // Measured afresh because SetText can replace the body without updating m_length.
  m_length = int32(m_text.GetString().GetLength());
  m_position = 0;
}

int32 TtsSoundSource::Read(void* buffer, int32 count) {
  // Widened to 64 bits so that a large count cannot overflow the sum. With a 5-character body at
  // position 0, a count of 6 passes and takes in the terminator; 7 gives -12.
  if (m_position < 0 || count < 0 || int64(m_position) + count > int64(m_length) + 1) return -12;
  wchar* out = static_cast<wchar*>(buffer);
  const wchar* text = m_text.GetString().GetString();
  std::copy(text + m_position, text + m_position + count, out);
  int32 n = 0;
  while (n < count && out[n]) ++n;
  return n + 1;
}

int32 TtsSoundSource::Seek(int32 offset, int32 origin) {
  const int32 base = origin == 0 ? 0 : origin == 2 ? m_length : m_position;
  // Stored even when the result is -15: seeking to the end of a 5-character body stores 5, and a
  // one-character Read there still yields the terminator.
  m_position = int32(int64(base) + offset);
  return m_position >= 0 && m_position < m_length ? 0 : -15;
}

void TtsSoundSource::SetText(const wchar* text) {
  if (text && text[0]) m_text.Set(text);
}

}  // namespace Tts
}  // namespace Sound
}  // namespace tq7Api
