// What is played and what players read. A sound (`ISound`) is what a caller
// asks for: a sound file item, a list of recorded-sound ids of a voice
// bundle, one speech text or a list of speech texts. A sound source
// (`ISoundSource`) is what a player reads: a stream of MP3 bytes (a file or
// the joined sections of a voice bundle) or one speech text with its
// language and speech-text kind. Preferences travel with every request.
#pragma once
#include <vector>

#include "Platform/DString.h"
#include "Platform/Streams/Stream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Platform/Periphery/ApiString.h"

namespace tq7Api {

class ISound {
 public:
  // Also the index of the player table.
  // (A fixed type: a host's number is converted, then checked.)
  enum TMimeType : int32 { eMimeMp3 = 0, eMimeTts = 1 };
  virtual ~ISound() {}
  virtual TMimeType GetMimeType() const = 0;
  virtual bool IsValid() const = 0;
  // A new string the caller releases, or null.
  virtual IString* GetText() const = 0;
  // A new copy, or null when copies are not supported.
  virtual ISound* Clone() const = 0;
  virtual void Release() = 0;
};

class ISoundSource {
 public:
  // How a speech text is spoken: 0 phonetic text the player takes in none
  // of the phonetic forms, 1 plain text, 2 road code, 3 phonetic text in the
  // prompt's own alphabet, 4 phonetic text as X-SAMPA, 5 as the LH+ alphabet.
  enum TTtsMimeType {
    eTtsPhoneticNone = 0,
    eTtsText = 1,
    eTtsRoadCode = 2,
    eTtsPhonetic = 3,
    eTtsXSampa = 4,
    eTtsLhp = 5,
  };
  virtual ~ISoundSource() {}
  virtual void Assign(const ISoundSource& other) = 0;
  virtual int32 Read(void* buffer, int32 count) = 0;
  // origin 0 start, 1 current, 2 end.
  virtual int32 Seek(int32 offset, int32 origin) = 0;
  virtual int32 GetPosition() const = 0;
  virtual int32 GetSize() const = 0;
  virtual ISound::TMimeType GetMimeType() const = 0;
  virtual TTtsMimeType GetTtsMimeType() const = 0;
  virtual const IISOCode* GetLanguage() const = 0;
  virtual const IISOCode* GetCountry() const = 0;
  virtual const IISOCode* GetScript() const = 0;
  virtual void Release() = 0;
};

class ISoundPreferences {
 public:
  virtual ~ISoundPreferences() {}
  virtual int32 GetVolume() const = 0;
  virtual void SetVolume(int32 volume) = 0;
  virtual int32 GetExtraSetting() const = 0;
  virtual void SetExtraSetting(int32 value) = 0;
};

namespace Sound {

class IdList;

// Gives the displayed text of an id list: the engine's voice prompt,
// installed by whoever owns it (null: none).
class IDisplayedPromptSource {
 public:
  virtual ~IDisplayedPromptSource() {}
  virtual void GetDisplayedPrompt(tq7PWString& out, const IdList& ids) const = 0;
};
void SetDisplayedPromptSource(IDisplayedPromptSource* source);
IDisplayedPromptSource* GetDisplayedPromptSource();

// A sound file (kind and path).
class Item : public ISound, public tq7Alloc {
 public:
  explicit Item(TMimeType kind = eMimeMp3) : m_kind(kind) {}
  Item(TMimeType kind, const wchar* path) : m_kind(kind), m_path(path) {}
  TMimeType GetMimeType() const override { return m_kind; }
  bool IsValid() const override { return !m_path.IsEmpty(); }
  IString* GetText() const override { return nullptr; }
  ISound* Clone() const override { return new Item(*this); }
  void Release() override { delete this; }
  virtual int32 IsIdList() const { return 0; }
  const tq7PWString& GetPath() const { return m_path; }
  void SetPath(const wchar* path) { m_path.Assign(path); }

 private:
  TMimeType m_kind;
  tq7PWString m_path;
};

// Recorded-sound ids of the voice bundle at the item's path.
class IdList : public Item {
 public:
  IdList() : Item(eMimeMp3) { m_ids.reserve(8); }
  bool IsValid() const override { return !m_ids.empty(); }
  // The displayed prompt of the ids, from the installed prompt source.
  IString* GetText() const override;
  ISound* Clone() const override { return new IdList(*this); }
  void Release() override { delete this; }
  int32 IsIdList() const override { return 1; }

  void Add(uint16 id) { m_ids.push_back(id); }
  void Clear() { m_ids.clear(); }
  uint32 GetCount() const { return uint32(m_ids.size()); }
  uint16 GetAt(uint32 index) const { return m_ids[index]; }
  const std::vector<uint16>& GetIds() const { return m_ids; }

 private:
  std::vector<uint16> m_ids;
};

namespace Tts {

// One tagged speech text: a tag letter (S plain, R road code, P phonetic),
// '[', the language, ']', then the body (for P between '(' and ')').
class Text : public ISound, public tq7Alloc {
 public:
  Text() {}
  explicit Text(const wchar* text) : m_text(text) {}
  TMimeType GetMimeType() const override { return eMimeTts; }
  bool IsValid() const override { return !m_text.IsEmpty(); }
  IString* GetText() const override { return nullptr; }
  ISound* Clone() const override { return new Text(*this); }
  void Release() override { delete this; }
  const tq7PWString& GetString() const { return m_text; }
  void Set(const wchar* text) { m_text.Assign(text); }
  void Clear() { m_text.SetLength(0); }

 private:
  tq7PWString m_text;
};

// Speech texts to be spoken in order, with the text shown meanwhile.
class TextList : public ISound, public tq7Alloc {
 public:
  TMimeType GetMimeType() const override { return eMimeTts; }
  bool IsValid() const override { return !m_texts.empty(); }
  IString* GetText() const override;
  ISound* Clone() const override { return nullptr; }
  void Release() override {
    ClearTexts();
    delete this;
  }
  void Add(const Text& text) { m_texts.push_back(text); }
  uint32 GetCount() const { return uint32(m_texts.size()); }
  const Text& GetAt(uint32 index) const { return m_texts[index]; }
  void SetDisplayText(const wchar* text) { m_display.Assign(text); }
  const tq7PWString& GetDisplayText() const { return m_display; }
  void ClearTexts() { m_texts.clear(); }

 private:
  std::vector<Text> m_texts;
  tq7PWString m_display;
};

}  // namespace Tts

// An object shared by copies (atomic count); the last reference deletes it.
template <typename T>
class TSharedRef {
 public:
  TSharedRef() {}
  TSharedRef(const TSharedRef& other) : m_pCount(other.m_pCount), m_pObject(other.m_pObject) {
    if (m_pCount) __atomic_add_fetch(m_pCount, 1, __ATOMIC_ACQ_REL);
  }
  TSharedRef& operator=(const TSharedRef& other) {
    if (this != &other) {
      if (other.m_pCount) __atomic_add_fetch(other.m_pCount, 1, __ATOMIC_ACQ_REL);
      Release();
      m_pCount = other.m_pCount;
      m_pObject = other.m_pObject;
    }
    return *this;
  }
  ~TSharedRef() { Release(); }
  // Takes the object; false (object deleted) when the count cannot be made.
  bool Make(T* object) {
    Release();
    int32* count = static_cast<int32*>(TQ7Alloc(sizeof(int32)));
    if (!count) {
      delete object;
      return false;
    }
    *count = 1;
    m_pCount = count;
    m_pObject = object;
    return true;
  }
  void Release() {
    if (m_pCount && __atomic_sub_fetch(m_pCount, 1, __ATOMIC_ACQ_REL) == 0) {
      TQ7Free(m_pCount);
      delete m_pObject;
    }
    m_pCount = nullptr;
    m_pObject = nullptr;
  }
  T* Get() const { return m_pObject; }
  int32 GetCount() const { return m_pCount ? __atomic_load_n(m_pCount, __ATOMIC_ACQUIRE) : 0; }

 private:
  int32* m_pCount = nullptr;
  T* m_pObject = nullptr;
};
typedef TSharedRef<tq7PStream> TSharedStream;

// A source of MP3 (or speech file) bytes read from a stream.
class BaseSoundSource : public ISoundSource, public tq7Alloc {
 public:
  explicit BaseSoundSource(ISound::TMimeType kind = ISound::eMimeMp3) : m_kind(kind) {}
  // Shares the other's stream and takes its kind; only sources of this
  // family are given.
  void Assign(const ISoundSource& other) override;
  int32 Read(void* buffer, int32 count) override;
  int32 Seek(int32 offset, int32 origin) override;
  int32 GetPosition() const override;
  int32 GetSize() const override;
  ISound::TMimeType GetMimeType() const override { return m_kind; }
  TTtsMimeType GetTtsMimeType() const override { return eTtsPhoneticNone; }
  const IISOCode* GetLanguage() const override { return nullptr; }
  const IISOCode* GetCountry() const override { return nullptr; }
  const IISOCode* GetScript() const override { return nullptr; }
  void Release() override { delete this; }
  tq7PStream* GetStream() const { return m_stream.Get(); }
  bool HasStream() const { return m_stream.Get() != nullptr; }

 protected:
  bool IsOpen() const;
  ISound::TMimeType m_kind;
  TSharedStream m_stream;
};

// A sound file opened read-only.
class File : public BaseSoundSource {
 public:
  explicit File(ISound::TMimeType kind = ISound::eMimeMp3) : BaseSoundSource(kind) {}
  // True for a file that opens and whose extension (case ignored) is the
  // kind's: "mp3" for kind 0, "tts" for kind 1.
  bool Open(const wchar* path);
};

// The joined sections of a voice bundle, over a stream the section takes.
class BundleSection : public BaseSoundSource {
 public:
  explicit BundleSection(ISound::TMimeType kind = ISound::eMimeMp3) : BaseSoundSource(kind) {}
  // Takes the stream (rewound to its beginning).
  BundleSection(ISound::TMimeType kind, tq7PStream* stream);
};

// A speech source with its language.
namespace Tts {

class TtsSoundSource : public ISoundSource, public tq7Alloc {
 public:
  TtsSoundSource() {}
  // Parses a tagged text; a malformed or empty one leaves the source empty
  // and logs why.
  TtsSoundSource(const Text& text, TTtsMimeType kind);
  void Assign(const ISoundSource& other) override;
  // Copies count characters at the position (the terminator counts as one)
  // and returns the copied text's length + 1; -12 past the end or before
  // the start. The position does not move.
  int32 Read(void* buffer, int32 count) override;
  // Stores base + offset; 0 when inside the text, else -15.
  int32 Seek(int32 offset, int32 origin) override;
  int32 GetPosition() const override { return m_position; }
  int32 GetSize() const override { return m_length; }
  ISound::TMimeType GetMimeType() const override { return ISound::eMimeTts; }
  TTtsMimeType GetTtsMimeType() const override { return m_ttsKind; }
  const IISOCode* GetLanguage() const override { return &m_language; }
  const IISOCode* GetCountry() const override { return &m_country; }
  const IISOCode* GetScript() const override { return &m_script; }
  void Release() override { delete this; }
  // Replaces the body when the new text is not empty (length and position
  // stay).
  void SetText(const wchar* text);
  void SetTtsMimeType(TTtsMimeType kind) { m_ttsKind = kind; }
  const tq7PWString& GetText() const { return m_text.GetString(); }

 private:
  Text m_text;
  tq7ApiImpl::CISOCodeImpl m_language;
  tq7ApiImpl::CISOCodeImpl m_country;
  tq7ApiImpl::CISOCodeImpl m_script;
  TTtsMimeType m_ttsKind = eTtsPhoneticNone;
  int32 m_length = 0;
  int32 m_position = 0;
};

}  // namespace Tts

// Volume 0 to 10 (5 by default) and a second setting the players copy.
class Preferences : public ISoundPreferences, public tq7Alloc {
 public:
  int32 GetVolume() const override { return m_volume; }
  // A value above 10 is ignored.
  void SetVolume(int32 volume) override {
    if (volume <= 10) m_volume = volume;
  }
  int32 GetExtraSetting() const override { return m_extra; }
  void SetExtraSetting(int32 value) override { m_extra = value; }

 private:
  int32 m_volume = 5;
  int32 m_extra = 0;
};

}  // namespace Sound
}  // namespace tq7Api
