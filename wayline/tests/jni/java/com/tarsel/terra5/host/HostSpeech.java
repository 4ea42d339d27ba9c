package com.tarsel.terra5.host;

/** The engine's speech side: its sound service, the speech player and their listeners. */
public final class HostSpeech {
  private HostSpeech() {}

  /** The engine's sound service speaks the text for listener k; its answer. */
  public static native int say(int listener, String text);

  /** The speech player plays tagged sources ("S[eng]text", "R[cat]CG-2") of the kinds; its answer. */
  public static native int play(int listener, String[] tagged, int[] kinds, int volume);

  /** The engine's voice prompt speaks the text (null: nothing); then 1 when it is idle. */
  public static native int prompt(String text);

  /** Listener k's calls since the last look: "start " and completion codes. */
  public static native String events(int listener);

  /** Guidance speaks the next turn's signpost (sign texts of the item kinds): 0 when played, -2 when nothing was. */
  public static native int signpost(String[] texts, int[] kinds);

  public static native int cancel(int listener);

  /** busy, MIME kinds 0 and 1, source kinds 1, 2, 4, 5, the engine prompt's player; then the volume. */
  public static native String state();

  public static native int supportLevel(String language, String region);

  /** Current, default and supported languages as "lang/country". */
  public static native String languages();

  public static native int setLanguage(String language, String country);

  /** The text buffer's capacity (after releasing it when asked). */
  public static native int bufferCapacity(boolean release);
}
