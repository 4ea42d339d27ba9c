package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * The natives of Native on a started engine over the Andorra root: each reaches its engine target, and the table
 * says which effect of that target Java sees.
 */
final class NativeEffectTests {
  private NativeEffectTests() {}

  interface Effect {
    void run() throws Exception;
  }

  static final class Row {
    final String natives;
    final Effect effect;

    Row(String natives, Effect effect) {
      this.natives = natives;
      this.effect = effect;
    }
  }

  static int[] state() {
    int[] s = HostController.state();
    BridgeTests.check(s != null, "a screen controller");
    return s;
  }

  static void near(double expected, double actual, double within, String what) {
    BridgeTests.check(Math.abs(expected - actual) <= within, what + ": " + actual + " for " + expected);
  }

  /** A short tone as an MP3 file in the output folder (written once); its path. */
  static String tone() throws Exception {
    java.io.File mp3 = new java.io.File(BridgeTests.out, "prompt_tone.mp3");
    if (mp3.isFile()) return mp3.getPath();
    java.io.File wav = new java.io.File(BridgeTests.out, "prompt_tone.wav");
    int rate = 22050, samples = rate / 4;
    ByteBuffer b = ByteBuffer.allocate(44 + 2 * samples).order(ByteOrder.LITTLE_ENDIAN);
    b.put("RIFF".getBytes()).putInt(36 + 2 * samples).put("WAVEfmt ".getBytes()).putInt(16).putShort((short) 1)
        .putShort((short) 1).putInt(rate).putInt(2 * rate).putShort((short) 2).putShort((short) 16)
        .put("data".getBytes()).putInt(2 * samples);
    for (int i = 0; i < samples; ++i) b.putShort((short) (8000 * Math.sin(2 * Math.PI * 440 * i / rate)));
    java.nio.file.Files.write(wav.toPath(), b.array());
    Process lame = new ProcessBuilder("lame", "-t", "--quiet", "-m", "m", "-b", "64", wav.getPath(), mp3.getPath())
        .inheritIO().start();
    BridgeTests.equal(0, lame.waitFor(), "the tone encoded");
    return mp3.getPath();
  }

  /** The controller plays the prompt; how many sounds reached the audio output's sink within a second. */
  static int promptsHeard(String prompt) throws Exception {
    int before = HostController.soundsPlayed();
    HostController.playSound(prompt);
    for (int i = 0; i < 100 && HostController.soundsPlayed() == before; ++i) BridgeTests.tick(1);
    return HostController.soundsPlayed() - before;
  }

  static int iconOf(byte[] record) {
    BridgeTests.check(record != null && record.length == 4, "an icon record of one int");
    return ByteBuffer.wrap(record).order(ByteOrder.LITTLE_ENDIAN).getInt();
  }

  static final Row[] ROWS = {
    new Row("JNISetMute", () -> {
      String prompt = tone();
      BridgeTests.equal(0, state()[1], "not muted after start-up");
      BridgeTests.equal(1, promptsHeard(prompt), "a prompt reaches the audio output");
      Native.JNISetMute(true);
      BridgeTests.equal(1, state()[1], "muted");
      BridgeTests.equal(1, HostController.boolSetting(1), "the Mute setting on");
      BridgeTests.equal(0, promptsHeard(prompt), "the next prompt is silent while muted");
      Native.JNISetMute(false);
      BridgeTests.equal(0, state()[1], "not muted");
      BridgeTests.equal(0, HostController.boolSetting(1), "the Mute setting off");
      BridgeTests.equal(1, promptsHeard(prompt), "heard again after unmuting");
    }),
    new Row("JNISetTopBarHeight, JNISetBottomBarHeight, JNISetLeftBarWidth, JNISetRightBarWidth", () -> {
      int[] before = HostController.layoutMargins();
      Native.JNISetTopBarHeight(72);
      Native.JNISetBottomBarHeight(48);
      Native.JNISetLeftBarWidth(12);
      Native.JNISetRightBarWidth(30);
      BridgeTests.tick(2);
      BridgeTests.check(java.util.Arrays.equals(new int[] {72, 48, 12, 30}, HostController.layoutMargins()),
          "the bars kept as the layout's margins: " + java.util.Arrays.toString(HostController.layoutMargins()));
      Native.JNISetBottomBarHeight(0);
      BridgeTests.check(java.util.Arrays.equals(new int[] {72, 0, 12, 30}, HostController.layoutMargins()),
          "the bottom bar gone: " + java.util.Arrays.toString(HostController.layoutMargins()));
      Native.JNISetTopBarHeight(before[0]);
      Native.JNISetBottomBarHeight(before[1]);
      Native.JNISetLeftBarWidth(before[2]);
      Native.JNISetRightBarWidth(before[3]);
      BridgeTests.tick(2);
    }),
    new Row("JNIOnEnterBackground, JNIOnEnterForeground", () -> {
      Native.JNIOnEnterBackground();
      BridgeTests.equal(1, state()[0], "in the background");
      Native.JNIOnEnterForeground();
      BridgeTests.equal(0, state()[0], "in the foreground");
    }),
    new Row("JNISetPhoneCallState", () -> {
      BridgeTests.equal(7, HostController.setVolume(7), "the volume before the call");
      Native.JNISetPhoneCallState(1);
      BridgeTests.equal(0, state()[2], "faded for the call");
      Native.JNISetPhoneCallState(2);
      BridgeTests.equal(0, state()[2], "still faded");
      Native.JNISetPhoneCallState(0);
      BridgeTests.equal(7, state()[2], "restored after the call");
    }),
    new Row("JNIGetUseMetric", () -> {
      int stored = HostController.intSetting(48);
      for (int units : new int[] {1, 2, 0}) {
        BridgeTests.check(HostController.setInt(48, units), "units " + units + " stored");
        BridgeTests.equal(units == 0, Native.JNIGetUseMetric(), "metric at units " + units);
      }
      HostController.setInt(48, stored);
    }),
    new Row("JNIGetMapColorSetting", () -> {
      int stored = HostController.intSetting(49);
      for (int mode : new int[] {2, 0}) {
        BridgeTests.check(HostController.setInt(49, mode), "night colours " + mode + " stored");
        BridgeTests.equal(mode, Native.JNIGetMapColorSetting(), "night colours");
      }
      HostController.setInt(49, stored);
    }),
    new Row("JNIIsFirstAppRun, JNICanUseLocation", () -> {
      int firstRun = HostController.boolSetting(29), location = HostController.boolSetting(41);
      for (boolean on : new boolean[] {true, false}) {
        BridgeTests.check(HostController.setBool(29, on) && HostController.setBool(41, on), "settings stored");
        BridgeTests.equal(on, Native.JNIIsFirstAppRun(), "first run");
        BridgeTests.equal(on, Native.JNICanUseLocation(), "location allowed");
      }
      HostController.setBool(29, firstRun == 1);
      HostController.setBool(41, location == 1);
    }),
    new Row("JNIEnableAugmentedReality", () -> {
      int stored = HostController.boolSetting(30);
      Native.JNIEnableAugmentedReality(true);
      BridgeTests.equal(1, HostController.boolSetting(30), "augmented reality on");
      Native.JNIEnableAugmentedReality(false);
      BridgeTests.equal(0, HostController.boolSetting(30), "augmented reality off");
      Native.JNIEnableAugmentedReality(stored == 1);
    }),
    new Row("JNIGetCountryNameByIso, JNIGetCountryFlagByIso", () -> {
      BridgeTests.equal("Andorra", Native.JNIGetCountryNameByIso("AND"), "the country's name");
      BridgeTests.equal(null, Native.JNIGetCountryNameByIso("XYZ"), "no country");
      int flag = iconOf(Native.JNIGetCountryFlagByIso("AND"));
      BridgeTests.check(flag > 0, "Andorra's flag icon: " + flag);
      BridgeTests.check(flag != iconOf(Native.JNIGetCountryFlagByIso("ESP")), "Spain's flag is another icon");
      BridgeTests.equal(-1, iconOf(Native.JNIGetCountryFlagByIso("XYZ")), "no flag");
    }),
    new Row("JNISetDpi", () -> {
      Native.JNISetDpi(320, 300);
      int[] s = state();
      BridgeTests.equal("320 300", s[4] + " " + s[5], "the engine's screen density");
    }),
    new Row("JNISetOrientation", () -> {
      Native.JNISetOrientation(1);
      BridgeTests.equal(1, state()[3], "the layout's orientation");
      Native.JNISetOrientation(0);
      BridgeTests.equal(0, state()[3], "back");
    }),
    new Row("JNIGetURL", () -> {
      String terms = Native.JNIGetURL(1);
      BridgeTests.check(terms != null && terms.contains("/terms-for-online-sales/"), "the sales terms: " + terms);
      BridgeTests.check(Native.JNIGetURL(2).contains("/privacy-policy/"), "the privacy policy");
      BridgeTests.equal("", Native.JNIGetURL(9), "no page of that kind");
    }),
    new Row("JNICanHandleUrl", () -> {
      BridgeTests.equal(true, Native.JNICanHandleUrl("tq7://commands=1"), "a command link of the own scheme");
      BridgeTests.equal(false, Native.JNICanHandleUrl("tq7://id=5"), "an own link without commands");
      BridgeTests.equal(false, Native.JNICanHandleUrl("https://example.org/?commands=1"), "another scheme");
      BridgeTests.equal(false, Native.JNICanHandleUrl(null), "no link");
      BridgeTests.tick(2);
    }),
    new Row("JNIGetEmailSubject", () -> {
      String subject = Native.JNIGetEmailSubject("abc", 0);
      BridgeTests.check(subject != null && subject.contains(" - User feedback (") && subject.contains("ABC"),
          "the feedback subject: " + subject);
      BridgeTests.equal(null, Native.JNIGetEmailSubject("abc", 3), "no subject of that kind");
    }),
    new Row("JNIEngineIsNavigationActive, JNIEngineIsSimulationActive, JNIIsARMode", () -> {
      // Nothing guided, simulated or seen through the camera after start-up.
      BridgeTests.equal(false, Native.JNIEngineIsNavigationActive(), "no guidance");
      BridgeTests.equal(false, Native.JNIEngineIsSimulationActive(), "no simulation");
      BridgeTests.equal(false, Native.JNIIsARMode(), "no augmented reality");
    }),
    new Row("JNIUpdateMapControl", () -> {
      BridgeTests.equal(true, Native.JNIUpdateMapControl(10, 10, 0, 0), "a controller to ask");
    }),
  };

  static void eachNativeReachesItsTarget() throws Exception {
    DeviceSourceTests.startEngine();
    BridgeTests.check(HostIcons.hasController(), "a screen controller after start-up");
    // Frames on Java's surface: the controller's navigation layout is made by them.
    BridgeTests.check(HostGL.resize(800, 480) && HostGL.makeCurrent(), "Java's surface");
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    BridgeTests.tick(20);
    try {
      for (Row r : ROWS) {
        try {
          r.effect.run();
        } catch (AssertionError e) {
          throw new AssertionError(r.natives + ": " + e.getMessage(), e);
        }
      }
    } finally {
      Native.JNIUninitializePlatform();
    }
    // Without an engine the same natives give their missing values again.
    BridgeTests.equal(true, Native.JNIGetUseMetric(), "metric without an engine");
    BridgeTests.equal(null, Native.JNIGetCountryNameByIso("AND"), "no country without an engine");
    BridgeTests.equal(null, Native.JNIGetURL(1), "no page without an engine");
    BridgeTests.equal(false, Native.JNICanHandleUrl("tq7://commands=1"), "no link taken without an engine");
  }

  /**
   * Java's request to save the last known position hands Java the position of the last fix, and the next engine
   * start reads it back from Java.
   */
  static double savedLat, savedLon;

  static void theSavedPositionIsReadAtTheNextStart() throws Exception {
    final double lat = DeviceSourceTests.LAT1, lon = DeviceSourceTests.LON1;
    // Java kept a position of an earlier run (Andorra la Vella), which this start reads.
    ScriptedHost.lastKnownPosition = String.format(java.util.Locale.ROOT, "%.10f;%.10f;0;0.0;0;0.0;1;%d",
        DeviceSourceTests.LAT0, DeviceSourceTests.LON0, System.currentTimeMillis() / 1000 - 3600);
    DeviceSourceTests.startEngine();
    try {
      // The map on Java's surface: its position listener takes the fixes.
      BridgeTests.check(HostGL.resize(800, 480) && HostGL.makeCurrent(), "Java's surface");
      Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
      Native.JNISetEglSurface(800, 480, 0, 2);
      BridgeTests.tick(20);
      // Fixes at Encamp until the common UI holds one as its last known position.
      long now = System.currentTimeMillis();
      for (int n = 0; n < 20 && ScriptedHost.lastKnownPosition.startsWith(String.format(java.util.Locale.ROOT, "%.3f", DeviceSourceTests.LAT0)); ++n) {
        DeviceSourceTests.fix(now + 1000L * n, lat, lon, 1);
        BridgeTests.tick(30);
        ScriptedHost.clearCalls();
        Native.JNISaveLastKnownPosition();
        BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "SetLastKnownPosition").size(),
            "one text per request: " + ScriptedHost.calls());
      }
      // The text holds the position the engine took from the fixes (within metres of them).
      String saved = ScriptedHost.lastKnownPosition;
      BridgeTests.check(saved != null && saved.split(";").length == 8, "the saved text: " + saved);
      savedLat = Double.parseDouble(saved.split(";")[0]);
      savedLon = Double.parseDouble(saved.split(";")[1]);
      near(lat, savedLat, 1e-4, "the saved latitude");
      near(lon, savedLon, 1e-4, "the saved longitude");
    } finally {
      Native.JNIUninitializePlatform();
    }
    ScriptedHost.clearCalls();
    Native.JNISaveLastKnownPosition();
    BridgeTests.equal(0, ScriptedHost.calls().size(), "nothing saved without an engine");

    // Started again without a fix: the engine's last known position is the saved one.
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    BridgeTests.start("123456789012", BridgeTests.phone(), BridgeTests.card(), true);
    try {
      BridgeTests.tick(2);
      BridgeTests.check(BridgeTests.callNames().contains("GetLastKnownPosition()"), "asked Java: " + ScriptedHost.calls());
      double[] last = HostSources.lastKnown();
      BridgeTests.check(last != null && last[2] == 1.0, "a valid last known position after the start");
      near(savedLat, last[0], 1e-5, "the latitude read");
      near(savedLon, last[1], 1e-5, "the longitude read");
    } finally {
      Native.JNIUninitializePlatform();
    }
  }
}
