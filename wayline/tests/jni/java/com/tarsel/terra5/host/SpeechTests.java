package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.util.List;
import java.util.Locale;

/** Spoken prompts reach Java's speech engine, which reports their end. */
final class SpeechTests {
  private SpeechTests() {}

  static final int TEXT = 1, ROAD = 2, PHONE = 4;

  static List<String> spoken() {
    return BridgeTests.filter(BridgeTests.callNames(), "JNICallback_TTS_");
  }

  static void promptsAreJoinedMarkedAndSpokenByJava() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.equal("00100101 5", HostSpeech.state(), "the speech player, registered for speech");
    ScriptedHost.clearCalls();

    // Guidance's voice prompt: through the sound service to Java; busy until Java's end.
    BridgeTests.equal(1, HostSpeech.prompt(null), "idle before any prompt");
    BridgeTests.equal(0, HostSpeech.prompt("After 300 m, turn right"), "speaking");
    BridgeTests.equal(List.of("JNICallback_TTS_OnPlayerSpeak(After 300 m, turn right. )"), spoken(), "the prompt spoken");
    Native.JNITTSPlayerNotifyFinished();
    BridgeTests.equal(1, HostSpeech.prompt(null), "idle after Java's end");
    ScriptedHost.clearCalls();

    // Through the engine's sound service.
    BridgeTests.equal(0, HostSpeech.say(0, "In 200 m turn left"), "the service speaks");
    BridgeTests.equal(List.of("JNICallback_TTS_OnPlayerSpeak(In 200 m turn left)"), spoken(), "spoken");
    BridgeTests.equal('1', HostSpeech.state().charAt(0), "busy while Java speaks");
    Native.JNITTSPlayerNotifyFinished();
    BridgeTests.equal('0', HostSpeech.state().charAt(0), "idle after Java's end");
    BridgeTests.check(HostSpeech.events(0).endsWith("0 "), "the service's listener hears the end");
    // A late second end completes nothing again.
    Native.JNITTSPlayerNotifyFinished();
    Native.JNITTSPlayerNotifyCancel();
    BridgeTests.equal("", HostSpeech.events(0), "late ends");

    // The player's markup: road codes and phone numbers, plain texts as they are.
    String[][] cases = {
      {"T1|R:CG-2|T2", "T1\\ROADCODE=(CG-2) T2"},
      {"R:N-22|Turn", "\\ROADCODE=(N-22) Turn"},
      {"Call |P:+376 80 00 00", "Call \\PHONE=[ca](+376 80 00 00) "},
      {"R:A(1)\\[x]", "\\ROADCODE=(A1x) "},
      {"", ""},
    };
    for (String[] c : cases) {
      String[] parts = c[0].isEmpty() ? new String[0] : c[0].split("\\|");
      String[] tagged = new String[parts.length];
      int[] kinds = new int[parts.length];
      for (int i = 0; i < parts.length; ++i) {
        String p = parts[i];
        if (p.startsWith("R:")) {
          tagged[i] = "S[cat]" + p.substring(2);
          kinds[i] = ROAD;
        } else if (p.startsWith("P:")) {
          tagged[i] = "S[cat]" + p.substring(2);
          kinds[i] = PHONE;
        } else {
          tagged[i] = "S[eng]" + p;
          kinds[i] = TEXT;
        }
      }
      ScriptedHost.clearCalls();
      BridgeTests.equal(0, HostSpeech.play(0, tagged, kinds, 5), "play " + c[0]);
      BridgeTests.equal(List.of("JNICallback_TTS_OnPlayerSpeak(" + c[1] + ")"), spoken(), "spoken " + c[0]);
      BridgeTests.equal("start ", HostSpeech.events(0), "started " + c[0]);
      // Busy: the second prompt is refused, its listener untouched.
      BridgeTests.equal(-10, HostSpeech.play(1, tagged, kinds, 5), "busy");
      BridgeTests.equal("", HostSpeech.events(1), "the refused prompt's listener");
      Native.JNITTSPlayerNotifyFinished();
      BridgeTests.equal("0 ", HostSpeech.events(0), "finished " + c[0]);
    }
    BridgeTests.equal(-15, HostSpeech.play(0, null, null, 5), "no sources");

    // Cancel: at once while idle, through Java while speaking.
    ScriptedHost.clearCalls();
    BridgeTests.equal(0, HostSpeech.cancel(1), "cancel while idle");
    BridgeTests.equal("-3 ", HostSpeech.events(1), "cancelled at once");
    BridgeTests.equal(List.of(), spoken(), "Java not asked");
    HostSpeech.play(0, new String[] {"S[eng]Keep right"}, new int[] {TEXT}, 5);
    HostSpeech.events(0);
    BridgeTests.equal(0, HostSpeech.cancel(0), "cancel while speaking");
    BridgeTests.equal("", HostSpeech.events(0), "the end waits for Java");
    Native.JNITTSPlayerNotifyCancel();
    BridgeTests.equal("-3 ", HostSpeech.events(0), "Java's cancel");
    BridgeTests.equal(List.of("JNICallback_TTS_OnPlayerSpeak(Keep right)", "JNICallback_TTS_OnPlayerCancel()"), spoken(),
        "Java's calls");

    // The player's volume: 0 to 10 kept, others ignored.
    int[][] volumes = {{10, 10}, {11, 10}, {0, 0}, {-1, 0}, {7, 7}};
    for (int[] v : volumes) {
      HostSpeech.play(0, new String[] {"S[eng]x"}, new int[] {TEXT}, v[0]);
      Native.JNITTSPlayerNotifyFinished();
      BridgeTests.check(HostSpeech.state().endsWith(" " + v[1]), "volume " + v[0] + ": " + HostSpeech.state());
    }
    HostSpeech.events(0);
    BridgeTests.check(HostSpeech.bufferCapacity(false) > 0, "the text buffer");
    BridgeTests.equal(0, HostSpeech.bufferCapacity(true), "released");
    Native.JNIUninitializePlatform();
  }

  static void javasSpeechEngineAnswersTheLanguageQuestions() throws Exception {
    DeviceSourceTests.startEngine();
    // Support level: 0, 2 or 3, never 1.
    boolean[][] answers = {{false, false}, {false, true}, {true, false}, {true, true}};
    int[] levels = {0, 0, 2, 3};
    for (int i = 0; i < answers.length; ++i) {
      ScriptedHost.answer("JNICallback_TTS_IsLanguageSupportedByVoice", answers[i][0]);
      ScriptedHost.answer("JNICallback_TTS_IsPhonemeSupported", answers[i][1]);
      ScriptedHost.clearCalls();
      BridgeTests.equal(levels[i], HostSpeech.supportLevel("eng", "GBR"), "level " + i);
      BridgeTests.check(spoken().contains("JNICallback_TTS_IsLanguageSupportedByVoice(eng, GBR)"), "" + spoken());
    }
    // Locales read through the real java.util.Locale.
    try {
      ScriptedHost.currentLocale = Locale.US;
      ScriptedHost.selectedLocale = null;
      ScriptedHost.supportedLocales = null;
      BridgeTests.equal("eng/USA - -17", HostSpeech.languages(), "no default, no list");
      ScriptedHost.selectedLocale = Locale.FRANCE;
      ScriptedHost.supportedLocales = new Locale[] {Locale.US, new Locale("ca", "AD"), Locale.ENGLISH, Locale.GERMANY};
      BridgeTests.equal("eng/USA fra/FRA eng/USA cat/AND deu/DEU", HostSpeech.languages(),
          "the list keeps locales with both codes");
    } finally {
      ScriptedHost.currentLocale = ScriptedHost.selectedLocale = null;
      ScriptedHost.supportedLocales = null;
    }
    ScriptedHost.clearCalls();
    BridgeTests.equal(0, HostSpeech.setLanguage("cat", "AND"), "set language");
    BridgeTests.equal(List.of("JNICallback_TTS_SetLanguage(ca, AD)"), spoken(), "two-letter codes to Java");
    BridgeTests.equal(-4, HostSpeech.setLanguage("cat", null), "without country");
    Native.JNIUninitializePlatform();
  }

  /**
   * The device's language, then Java's report that its speech engine is ready: the automatic voice chooses the
   * language Java speaks among those it offers.
   */
  static void javasReadySpeechEngineIsGivenTheDevicesLanguage() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.equal(true, Native.JNIIsTTSVoice(), "the automatic speech voice is chosen at first");
    try {
      ScriptedHost.selectedLocale = Locale.US;
      ScriptedHost.supportedLocales = new Locale[] {Locale.GERMANY, Locale.US, Locale.UK};
      ScriptedHost.clearCalls();
      Native.JNISetAPILanguage("eng", "GBR");
      Native.JNITTSVoiceUpdated();
      BridgeTests.check(spoken().contains("JNICallback_TTS_GetSupportedLanguages()"), "Java's languages asked: " + spoken());
      BridgeTests.check(spoken().contains("JNICallback_TTS_SetLanguage(en, GB)"),
          "British English, the device's, spoken: " + spoken());
      BridgeTests.check(!spoken().contains("JNICallback_TTS_SetLanguage(de, DE)"), "no other language: " + spoken());
    } finally {
      ScriptedHost.currentLocale = ScriptedHost.selectedLocale = null;
      ScriptedHost.supportedLocales = null;
    }
    Native.JNIUninitializePlatform();
  }

  /**
   * The next turn's signpost as guidance speaks it: which of its sign texts the engine's voice prompt hands to Java
   * depends on what Java's speech engine answers for their languages.
   */
  static void signpostTextsAreSpokenAsJavasSpeechEngineCan() throws Exception {
    DeviceSourceTests.startEngine();
    String[] texts = {"CG-2\bR[cat-cat]CG-2", "Encamp\bS[cat-cat]Encamp"};
    int[] kinds = {2, 1};
    // Neither spelled nor phonetic texts of the sign's language: nothing to speak.
    ScriptedHost.answer("JNICallback_TTS_IsLanguageSupportedByVoice", false);
    ScriptedHost.answer("JNICallback_TTS_IsPhonemeSupported", false);
    ScriptedHost.clearCalls();
    BridgeTests.equal(-2, HostSpeech.signpost(texts, kinds), "nothing played");
    BridgeTests.check(spoken().contains("JNICallback_TTS_IsLanguageSupportedByVoice(cat, cat)"), "Java asked: " + spoken());
    BridgeTests.equal(List.of(), BridgeTests.filter(spoken(), "JNICallback_TTS_OnPlayerSpeak"), "nothing spoken");
    // Java's voice reads the language: the road number is spoken as a road code (this root's voice has no
    // direction phrase, so the direction is left out).
    ScriptedHost.answer("JNICallback_TTS_IsLanguageSupportedByVoice", true);
    ScriptedHost.clearCalls();
    BridgeTests.equal(0, HostSpeech.signpost(texts, kinds), "played");
    List<String> said = BridgeTests.filter(spoken(), "JNICallback_TTS_OnPlayerSpeak");
    BridgeTests.equal(1, said.size(), "one prompt: " + said);
    BridgeTests.check(said.get(0).contains("\\ROADCODE=(CG-2"), "the road number: " + said);
    BridgeTests.check(!said.get(0).contains("Encamp"), "no direction phrase: " + said);
    if (BridgeTests.demo) System.out.println("java host spoke the signpost: " + said.get(0));
    Native.JNITTSPlayerNotifyFinished();
    BridgeTests.equal(1, HostSpeech.prompt(null), "idle after Java's end");
    ScriptedHost.answer("JNICallback_TTS_IsLanguageSupportedByVoice", false);
    Native.JNIUninitializePlatform();
  }
}
