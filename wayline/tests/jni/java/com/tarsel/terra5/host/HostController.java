package com.tarsel.terra5.host;

/** The running screen controller read (and its settings set) directly, to see what the bridge's natives did. */
public final class HostController {
  private HostController() {}

  /**
   * {in the background (0/1), muted (0/1), the UI sound volume, the navigation layout's orientation, horizontal and
   * vertical screen density}; null without a controller.
   */
  public static native int[] state();

  /** The margins the instruction layout keeps for Java's bars: {top, bottom, left, right} in pixels. */
  public static native int[] layoutMargins();

  /** The online data asks for an online action (0, 1, 2) with the question's text: whether it may go ahead. */
  public static native boolean onlineAction(int action, String data);

  /** The UI sound volume set as the user sets it; the volume now. */
  public static native int setVolume(int volume);

  /** A setting's value (booleans 0/1), -1 when it cannot be read. */
  public static native int intSetting(int key);

  public static native int boolSetting(int key);

  /** A setting written: whether the write succeeded. */
  public static native boolean setInt(int key, int value);

  public static native boolean setBool(int key, boolean on);

  /** The controller muted (or not) from its own screens. */
  public static native void setMuteOnUi(boolean mute);

  /** The controller plays the MP3 file at path as a prompt. */
  public static native void playSound(String path);

  /** The sounds that reached the audio output's sink so far. */
  public static native int soundsPlayed();
}
