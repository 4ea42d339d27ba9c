/*
 * Turns a list of sound sources into one marked-up prompt, has Java speak it, and exchanges voice
 * languages with Java. PlayList takes one prompt at a time and returns without waiting for the
 * speech; NotifyFinished or NotifyCancel later ends it through Complete, which frees the player
 * for the next. Calls into Java go through static methods looked up in the constructor and are
 * made on the engine thread only. TtsLanguages wraps the player for callers that use letter codes,
 * and checks and normalises what Java's locales hold.
 */
#include "TtsPlayer.h"

#include <stdlib.h>
#include <string.h>

#include <CommonUiApi.h>

#include "JNIEngine.h"
#include "Log.h"
#include "JNIEngineWrapper.h"
#include "TString.h"
#include "Engine/ApiImpl/Values/ISOCode.h"

namespace TQ7 {
namespace {

// Characters that would change the markup around a wrapped text.
bool IsMarkup(wchar c) { return c == u'\\' || c == u'(' || c == u')' || c == u'[' || c == u']'; }

// Markup characters are dropped, not escaped, so the text cannot close its own wrapper early:
// "A(7)" is added as "A7".
void AppendWrapped(std::u16string& out, const wchar* text) {
  for (const wchar* p = text; *p; ++p)
    if (!IsMarkup(*p)) out += *p;
}

std::string JavaUtf8(JNIEnv* env, jstring s) {
  if (!s) return std::string();
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) {
    // Null means a Java exception is pending, and it must be cleared before further JNI calls.
    env->ExceptionClear();
    return std::string();
  }
  std::string out(chars, size_t(env->GetStringUTFLength(s)));
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

}  // namespace

// The method ids are looked up once here. Later calls test the ids they use first, so a method
// that was not found turns off just the functions built on it.
TtsPlayer::TtsPlayer(JNIEngine* engine) : m_engine(engine) {
  if (!engine) return;
  m_env = engine->GetEnv();
  m_class = engine->GetNativeClass();
  m_speak = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_OnPlayerSpeak", "(Ljava/lang/String;)V");
  m_cancel = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_OnPlayerCancel", "()V");
  m_languageSupported = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_IsLanguageSupportedByVoice",
                                                "(Ljava/lang/String;Ljava/lang/String;)Z");
  m_phonemes = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_IsPhonemeSupported", "()Z");
  m_speaking = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_IsSpeaking", "()Z");
  m_selected = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_GetSelectedEngineLanguage",
                                       "()Ljava/util/Locale;");
  m_supported =
      JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_GetSupportedLanguages", "()[Ljava/util/Locale;");
  m_setLanguage =
      JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_SetLanguage", "(Ljava/lang/String;Ljava/lang/String;)V");
  m_getLanguage = JNIEngine::StaticMethod(m_env, m_class, "JNICallback_TTS_GetLanguage", "()Ljava/util/Locale;");
}

TtsPlayer::~TtsPlayer() { ReleaseBuffers(); }

int32 TtsPlayer::ReleaseBuffers() {
  free(m_buffer);
  m_buffer = nullptr;
  // With the capacity at 0 the next PlayList allocates again, so the player stays usable after
  // this.
  m_capacity = 0;
  return 0;
}

// Single sources are refused; speech goes through PlayList.
int32 TtsPlayer::Play(tq7Api::ISoundSource*, const tq7Api::ISoundPreferences&, tq7Api::ISoundPlayingListener*) {
  return kNotSupported;
}

int32 TtsPlayer::SetPreferences(const tq7Api::ISoundPreferences& prefs) {
  m_preferences.SetVolume(prefs.GetVolume());
  m_preferences.SetExtraSetting(prefs.GetExtraSetting());
  return 0;
}

// Joins the texts of all sources before Java is called, so one unreadable source means that
// nothing of the list is spoken. The buffer is reused from source to source, and null entries are
// skipped.
int32 TtsPlayer::PlayList(tq7Api::ISoundSourceList* list, const tq7Api::ISoundPreferences& prefs,
                          tq7Api::ISoundPlayingListener* listener) {
  // Refused before anything is touched, so the running prompt keeps its listener and preferences.
  if (!m_idle) {
    JNI_LOG(kLogDebug, "TtsPlayer::Play(): KInUse");
    return kInUse;
  }
  if (!list || !listener) {
    JNI_LOG(kLogError, "[TTSPlayer] Play(): Invalid input.");
    return kInvalid;
  }
  SetPreferences(prefs);
  m_listener = listener;
  listener->NotifyStart(false);
  m_idle = false;
  std::u16string prompt;
  for (int i = 0; i < list->Count(); ++i) {
    tq7Api::ISoundSource* source = list->GetAt(i);
    if (!source) continue;
    // Seeking to the end and asking for the position gives the length, counted in wchar units. The
    // second seek goes back to the start for the read.
    source->Seek(0, 2);
    const int32 length = source->GetPosition();
    source->Seek(0, 0);
    // The bound keeps length + 1 within int32 and the byte size small enough for a 32-bit size_t:
    // at most 0x10000000 units, or 0x20000000 bytes.
    if (length < 0 || length >= 0x10000000) {
      JNI_LOG(kLogError, "[TTSPlayer] Play(): Can not read sound.");
      // Complete makes the player idle again. The caller therefore gets the error twice, through
      // its listener and as the return value.
      Complete(kInvalid);
      return kInvalid;
    }
    // The capacity counts the terminator: a text of 10 units needs 11, so a capacity of 10 still
    // grows.
    if (m_capacity <= uint32(length)) {
      void* grown = realloc(m_buffer, (size_t(length) + 1) * sizeof(wchar));
      if (!grown) {
        JNI_LOG(kLogError, "[TTSPlayer] Play(): Can not read sound.");
        Complete(kInvalid);
        return kInvalid;
      }
      // Stored only after the null test, because a failed realloc leaves the old buffer allocated
      // and still owned by m_buffer.
      m_buffer = static_cast<wchar*>(grown);
      m_capacity = uint32(length) + 1;
    }
    m_buffer[length] = 0;
    // The source has to deliver one unit more than its length, the terminator; a shorter read ends
    // the prompt.
    if (source->Read(m_buffer, length + 1) != length + 1) {
      JNI_LOG(kLogError, "[TTSPlayer] Play(): Can not read sound.");
      Complete(kInvalid);
      return kInvalid;
    }
    // Terminates the text whatever the source put in its last unit, since the loops below run to
    // the zero.
    m_buffer[length] = 0;
    switch (source->GetTtsMimeType()) {
      case tq7Api::ISoundSource::eTtsRoadCode:
        // A road code "A(7)" becomes \ROADCODE=(A7) followed by a space.
        prompt += u"\\ROADCODE=(";
        AppendWrapped(prompt, m_buffer);
        prompt += u") ";
        break;
      case tq7Api::ISoundSource::eTtsXSampa: {
        tq7Api::TString two;
        // Without a language the string keeps its null buffer and the brackets stay empty, as in
        // \PHONE=[](text).
        if (const tq7Api::IISOCode* code = source->GetLanguage())
          tq7Api::ITQ7CommonUiUtil::Instance()->LanguageCode3To2(*code, two);
        prompt += u"\\PHONE=[";
        if (two.GetBuffer()) prompt.append(two.GetBuffer(), size_t(two.GetLength()));
        prompt += u"](";
        AppendWrapped(prompt, m_buffer);
        prompt += u") ";
        break;
      }
      default:
        // Other texts go in as they are, up to their first zero unit and with no space added after
        // them.
        prompt += m_buffer;
        break;
    }
  }
  // A JNIEnv is valid only on its own thread, hence the thread test before the call.
  if (m_speak && m_env && JNIEngine::OnEngineThread()) {
    jstring text = m_env->NewString(reinterpret_cast<const jchar*>(prompt.data()), jsize(prompt.size()));
    if (text) {
      m_env->CallStaticVoidMethod(m_class, m_speak, text);
      JNIEngine::ClearJavaException(m_env, "TtsPlayer");
      m_env->DeleteLocalRef(text);
    } else {
      m_env->ExceptionClear();
    }
  }
  return 0;
}

void TtsPlayer::Complete(int32 result) {
  tq7Api::ISoundPlayingListener* listener = m_listener;
  // The prompt is over: its listener may go now.
  m_listener = nullptr;
  // The listener is taken out and the player set idle before the notification, so that the
  // listener can start the next prompt from inside NotifyComplete.
  m_idle = true;
  if (listener) listener->NotifyComplete(result, nullptr);
}

void TtsPlayer::NotifyFinished() {
  JNI_LOG(kLogDebug, "TtsPlayer::NotifyFinished(): KNoError");
  // A second report for the same prompt finds the player idle and is ignored, so a listener is
  // completed once.
  if (!m_idle && m_listener) Complete(0);
}

void TtsPlayer::NotifyCancel() {
  JNI_LOG(kLogDebug, "TtsPlayer::NotifyCancel(): KCancel");
  if (!m_idle && m_listener) Complete(kCancelled);
}

// When idle, the listener passed in is answered at once. While a prompt runs, Java is only asked
// to stop; the prompt's own listener is completed when NotifyCancel or NotifyFinished arrives, and
// the argument is not used.
int32 TtsPlayer::Cancel(tq7Api::ISoundPlayingListener* listener) {
  if (m_idle) {
    if (listener) listener->NotifyComplete(kCancelled, nullptr);
    return 0;
  }
  if (m_cancel && m_env && JNIEngine::OnEngineThread()) {
    m_env->CallStaticVoidMethod(m_class, m_cancel);
    JNIEngine::ClearJavaException(m_env, "TtsPlayer");
  }
  return 0;
}

int32 TtsPlayer::GetTtsSuportLevel(const tq7Api::IString& language, const tq7Api::IString& region) {
  int32 level = 0;
  if (m_env && m_languageSupported && m_phonemes && JNIEngine::OnEngineThread()) {
    tq7Api::TString l(language), r(region);
    jstring jl = NewJavaString(m_env, l), jr = NewJavaString(m_env, r);
    const bool supported = m_env->CallStaticBooleanMethod(m_class, m_languageSupported, jl, jr) == JNI_TRUE;
    // The exception has to be cleared before the next Java call. The -1 is only a marker that one
    // of the two calls failed.
    if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) level = -1;
    const bool phonemes = m_env->CallStaticBooleanMethod(m_class, m_phonemes) == JNI_TRUE;
    if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) level = -1;
    if (jl) m_env->DeleteLocalRef(jl);
    if (jr) m_env->DeleteLocalRef(jr);
    // Gives 0 for an unsupported language or a failed call, 2 for a supported language without
    // phonemes and 3 with them.
    level = level < 0 || !supported ? 0 : phonemes ? 3 : 2;
  }
  JNI_LOG(kLogDebug, "[TTSPlayer] GetTtsSuportLevel(): %d", level);
  return level;
}

// True only when both codes were read and neither is empty, so a locale with a language but no
// country does not count. On false, out may still hold one of the two codes.
bool TtsPlayer::ReadLocale(jobject locale, TLocale& out) {
  if (!locale) return false;
  jclass cls = m_env->GetObjectClass(locale);
  jmethodID language = cls ? m_env->GetMethodID(cls, "getISO3Language", "()Ljava/lang/String;") : nullptr;
  jmethodID country = cls ? m_env->GetMethodID(cls, "getISO3Country", "()Ljava/lang/String;") : nullptr;
  bool counts = false;
  if (language && country) {
    jstring l = static_cast<jstring>(m_env->CallObjectMethod(locale, language));
    // Java throws when a locale has no three-letter code; the code then counts as empty.
    if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) l = nullptr;
    jstring c = static_cast<jstring>(m_env->CallObjectMethod(locale, country));
    if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) c = nullptr;
    out.first = JavaUtf8(m_env, l);
    out.second = JavaUtf8(m_env, c);
    counts = !out.first.empty() && !out.second.empty();
    if (l) m_env->DeleteLocalRef(l);
    if (c) m_env->DeleteLocalRef(c);
  } else {
    // A failed method lookup leaves an exception pending.
    m_env->ExceptionClear();
  }
  if (cls) m_env->DeleteLocalRef(cls);
  return counts;
}

bool TtsPlayer::CallLocale(jmethodID method, TLocale& out, const char* what) {
  if (!m_env || !method || !JNIEngine::OnEngineThread()) return false;
  jobject locale = m_env->CallStaticObjectMethod(m_class, method);
  if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) locale = nullptr;
  // ReadLocale accepts null, so a failed call and a null answer both end as false.
  const bool counts = ReadLocale(locale, out);
  if (locale) m_env->DeleteLocalRef(locale);
  if (counts)
    JNI_LOG(kLogDebug, "~~~ %s language code = %s , region code = %s", what, out.first.c_str(), out.second.c_str());
  return counts;
}

bool TtsPlayer::GetDefaultLanguage(TLocale& out) { return CallLocale(m_selected, out, "Default"); }

bool TtsPlayer::GetCurrentLanguage(TLocale& out) { return CallLocale(m_getLanguage, out, "Current"); }

int32 TtsPlayer::GetSupportedLanguages(std::vector<TLocale>& out) {
  // Before the services manager exists the answer is kNotSupported; when Java cannot be asked or
  // returns no array it is kNoLocales.
  if (!m_engine || !m_engine->GetServicesManager()) return kNotSupported;
  if (!m_env || !m_supported || !JNIEngine::OnEngineThread()) return kNoLocales;
  jobjectArray locales = static_cast<jobjectArray>(m_env->CallStaticObjectMethod(m_class, m_supported));
  if (JNIEngine::ClearJavaException(m_env, "TtsPlayer")) locales = nullptr;
  if (!locales) return kNoLocales;
  const jsize n = m_env->GetArrayLength(locales);
  for (jsize i = 0; i < n; ++i) {
    jobject locale = m_env->GetObjectArrayElement(locales, i);
    TLocale l;
    // Incomplete locales are left out, so out can grow by fewer than n entries. What it held
    // before is kept.
    if (ReadLocale(locale, l)) {
      out.push_back(l);
      JNI_LOG(kLogDebug, "~~~ [%d] Supported language code = %s , region code = %s ", int(i), l.first.c_str(),
              l.second.c_str());
    }
    // Released in each round, so that a long list does not fill the table of local references.
    if (locale) m_env->DeleteLocalRef(locale);
  }
  m_env->DeleteLocalRef(locales);
  return 0;
}

int32 TtsPlayer::SetLanguage(const tq7Api::IISOCode& language, const tq7Api::IISOCode* country) {
  // The country is required although it is passed as a pointer: null is refused just like a code
  // of another type.
  if (!language.IsOfType(1) || !country || !country->IsOfType(1)) return kNotSupported;
  tq7Api::TString l, c;
  tq7Api::ITQ7CommonUiUtil::Instance()->LanguageCode3To2(language, l);
  tq7Api::ITQ7CommonUiUtil::Instance()->CountryCode3To2(*country, c);
  if (m_env && m_setLanguage && JNIEngine::OnEngineThread()) {
    jstring jl = NewJavaString(m_env, l), jc = NewJavaString(m_env, c);
    m_env->CallStaticVoidMethod(m_class, m_setLanguage, jl, jc);
    JNIEngine::ClearJavaException(m_env, "TtsPlayer");
    if (jl) m_env->DeleteLocalRef(jl);
    if (jc) m_env->DeleteLocalRef(jc);
  }
  return 0;
}

int32 TtsPlayer::GetSupportedLanguages(std::vector<TLanguageCode>& out) {
  std::vector<TLocale> locales;
  const int32 r = GetSupportedLanguages(locales);
  if (r != 0) return r;
  for (const TLocale& l : locales) {
    TLanguageCode code;
    // Locales whose codes are not three plain letters are dropped without an error, so 0 with
    // nothing added is possible.
    if (TtsLanguages::FromLocale(l, code)) out.push_back(code);
  }
  return 0;
}

// Returns 0 whether or not a locale was read. Since out is written only on success, a caller can
// recognise the other case by a value set beforehand.
int32 TtsPlayer::GetDefaultLanguage(TLanguageCode& out) {
  TLocale locale;
  if (GetDefaultLanguage(locale)) TtsLanguages::FromLocale(locale, out);
  return 0;
}

int32 TtsPlayer::GetCurrentLanguage(TLanguageCode& out) {
  TLocale locale;
  if (GetCurrentLanguage(locale)) TtsLanguages::FromLocale(locale, out);
  return 0;
}

int32 TtsPlayer::SetLanguage(const TLanguageCode& language) {
  const tq7ApiImpl::CISOCodeImpl code(language.language), country(language.region);
  return SetLanguage(code, &country);
}

// Accepts three ASCII letters per code and evens out their case: "ENG" and "usa" become "eng" and
// "USA". An empty region is allowed and leaves its code at 0.
bool TtsLanguages::FromLocale(const TtsPlayer::TLocale& locale, TLanguageCode& out) {
  auto letters = [](const std::string& text, bool upper, uint32& code) {
    code = 0;
    if (text.size() != 3) return false;
    char c[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
      const char x = text[i];
      const bool lower = x >= 'a' && x <= 'z', capital = x >= 'A' && x <= 'Z';
      if (!lower && !capital) return false;
      c[i] = upper ? (lower ? char(x - 'a' + 'A') : x) : (capital ? char(x - 'A' + 'a') : x);
    }
    code = TLanguageCode::Letters(c);
    return true;
  };
  TLanguageCode code;
  if (!letters(locale.first, false, code.language)) return false;
  if (!locale.second.empty() && !letters(locale.second, true, code.region)) return false;
  // Copied only once both parts have passed, so out is untouched on false.
  out = code;
  return true;
}

bool TtsLanguages::GetCurrentLanguage(TLanguageCode& out) {
  TtsPlayer::TLocale locale;
  // Checked from left to right: without a player or a complete locale, the conversion is not
  // reached and the result is false.
  return m_player && m_player->GetCurrentLanguage(locale) && FromLocale(locale, out);
}

bool TtsLanguages::GetDefaultLanguage(TLanguageCode& out) {
  TtsPlayer::TLocale locale;
  return m_player && m_player->GetDefaultLanguage(locale) && FromLocale(locale, out);
}

int32 TtsLanguages::GetSupportedLanguages(std::vector<TLanguageCode>& out) {
  return m_player ? m_player->GetSupportedLanguages(out) : TtsPlayer::kNoLocales;
}

int32 TtsLanguages::SetLanguage(const TLanguageCode& language) {
  return m_player ? m_player->SetLanguage(language) : TtsPlayer::kNotSupported;
}

}  // namespace TQ7
