package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The Andorra drive as a user makes it, through the Java bridge: the engine
 * started over the fixture's root, the first fix of drive.nmea with its
 * satellites, the map found at it, the first frame read back. Each check is
 * named; a check whose product side is not there yet says which issue it
 * waits for instead of passing.
 */
public final class AndorraDrive extends HostTestBase {
  static String root;
  static File out;
  static int skipped = 0;
  static final List<double[]> fixes = new ArrayList<>();  // lat, lon, speed (m/s), course, satellites

  static void check(String name, Body body) {
    run(name, body, () -> {}, null);
  }

  static void skip(String name, int issue, String why) {
    ++skipped;
    System.out.println("[ skip ] " + name + ": waits for issue " + issue + " (" + why + ")");
  }

  /** ddmm.mmmm / dddmm.mmmm with its hemisphere as degrees. */
  static double degrees(String value, String hemisphere, int degreeDigits) {
    double d = Integer.parseInt(value.substring(0, degreeDigits)) + Double.parseDouble(value.substring(degreeDigits)) / 60.0;
    return hemisphere.equals("S") || hemisphere.equals("W") ? -d : d;
  }

  /** The drive's fixes: position and satellites from GGA, speed and course from the RMC after it. */
  static void readDrive(Path nmea) throws Exception {
    double[] fix = null;
    for (String line : Files.readAllLines(nmea)) {
      String[] f = line.split("\\*")[0].split(",");
      if (f[0].equals("$GPGGA")) {
        fix = new double[] {degrees(f[2], f[3], 2), degrees(f[4], f[5], 3), 0, 0, Integer.parseInt(f[7])};
      } else if (f[0].equals("$GPRMC") && fix != null) {
        fix[2] = Double.parseDouble(f[7]) * 1852.0 / 3600.0;
        fix[3] = f[8].isEmpty() ? 0 : Double.parseDouble(f[8]);
        fixes.add(fix);
        fix = null;
      }
    }
  }

  static double metres(double lat0, double lon0, double lat1, double lon1) {
    double n = (lat1 - lat0) * 111132.9;
    double e = (lon1 - lon0) * 111132.9 * Math.cos(Math.toRadians(lat0));
    return Math.sqrt(n * n + e * e);
  }

  /** Fix i through the bridge: its satellites (as many as the GGA counts), then the position. */
  static void feed(int i, long time) {
    double[] f = fixes.get(i);
    Native.JNIStartGpsSatellite();
    for (int sat = 1; sat <= (int) f[4]; ++sat) Native.JNISetGpsSatellite(sat, sat * 40.0, 20.0 + 5 * sat, 35.0, true);
    Native.JNISetGpsPosition(time, time, f[0], f[1], true, 1050.0, true, 5.0, true, f[3], true, f[2], 1);
  }

  static void tick(int n) throws InterruptedException {
    for (int i = 0; i < n; ++i) {
      Native.JNIEngineNotifyObservers();
      Thread.sleep(10);  // (the engine's timers follow the wall clock)
    }
  }

  static List<String> callNames() {
    List<String> names = new ArrayList<>();
    for (Native.Call c : Native.calls()) names.add(c.toString());
    return names;
  }

  static Map<String, Integer> threadsBefore;
  static final StringBuilder spoken = new StringBuilder(), events = new StringBuilder();
  static final boolean demo = System.getProperty("wayline.demo") != null;

  static void theEngineStartsOverTheRoot() throws Exception {
    // Java's location service starts and is available.
    Native.answer("JNICallback_EnableGpsService", true);
    Native.answer("JNICallback_IsPositionSourceAvailable", true);
    HostLog.start();
    startEngine(root);
    String log = HostLog.drain();
    List<String> calls = callNames();
    // The start-up callbacks in their order: Java's GL context made current,
    // its position source switched on, the end of the start-up, then the
    // last known position Java keeps asked for.
    equal(List.of("EglIsInitialize()", "EglMakeCurrent()", "JNICallback_EnableGpsService()", "OnEngineInitFinished(0)",
        "GetLastKnownPosition()"), calls, "the start-up callbacks");
    check(log.contains("engine initialization successfully finished"), "the start-up's log line:\n" + log);
  }

  static void theInstalledMapsHoldAndorraAtTheFirstFix() {
    String maps = HostDrive.installedMaps();
    check(maps != null, "an installed-maps list");
    check(maps.startsWith("20 ") || maps.contains("\n20 "), "the installed maps hold the Andorra map (20): <" + maps + ">");
    double[] f = fixes.get(0);
    equal(20, HostDrive.mapAtPosition(f[0], f[1]), "the installed map at the first fix " + f[0] + ", " + f[1]);
  }

  static void theFirstFixReachesTheEngine() throws Exception {
    double[] f = fixes.get(0);
    long t = System.currentTimeMillis();
    feed(0, t);
    tick(2);
    double[] p = HostSources.current();
    check(p != null, "Java's position source");
    equal(1.0, p[2], "the position is valid");
    check(metres(f[0], f[1], p[8], p[9]) < 1.0, "the source holds the fix: " + p[8] + ", " + p[9]);
    equal(1.0, p[3], "a course");
    check(Math.abs(p[4] - f[3]) < 0.5, "the course of the fix: " + p[4]);
    equal(1.0, p[5], "a speed");
    check(Math.abs(p[6] - 10.0) < 0.1, "10 m/s: " + p[6]);
    int[] sats = HostSources.satellites();
    int used = 0;
    for (int i = 0; i + 4 < sats.length; i += 5) used += sats[i];
    equal((int) f[4], used, "satellites in use (the GGA count)");
    double[] s = HostSources.sensorLocation();
    equal(1.0, s[2], "the engine's sensors have the fix");
    check(metres(f[0], f[1], s[0], s[1]) < 10.0, "the engine's location is the fix: " + s[0] + ", " + s[1]);
  }

  /** The rest of the drive, a fix a second of the fixes' clock with the engine's ticks between. */
  static void theEngineFollowsTheWholeDrive() throws Exception {
    long t = System.currentTimeMillis();
    double worst = 0;
    int withoutFix = 0, navigationFixes = 0;
    boolean speaking = false;
    Native.clearCalls();
    for (int i = 1; i < fixes.size(); ++i) {
      t += 1000;
      feed(i, t);
      Native.JNIEngineNotifyObservers();
      // Java's speech engine ends a text one tick after it began.
      if (speaking) {
        Native.JNITTSPlayerNotifyFinished();
        speaking = false;
      }
      for (Native.Call c : Native.calls()) {
        if (c.method.equals("JNICallback_TTS_OnPlayerSpeak")) {
          spoken.append("t+").append(i).append(" s, fix ").append(i).append(": ").append(c.args[0]).append('\n');
          String text = String.valueOf(c.args[0]);
          check(!text.isEmpty() && !text.contains("%") && !text.matches("[0-9 ]+"), "a spoken text in words: <" + text + ">");
          speaking = true;
        } else if (!c.method.startsWith("Egl")) {
          events.append("t+").append(i).append(" s: ").append(c).append('\n');
        }
      }
      Native.clearCalls();
      double[] s = HostSources.sensorLocation();
      double[] f = fixes.get(i);
      if (s[2] != 1.0) {
        ++withoutFix;
        continue;
      }
      worst = Math.max(worst, metres(f[0], f[1], s[0], s[1]));
      if (s[3] == 1.0) ++navigationFixes;
    }
    equal(0, withoutFix, "fixes the engine's sensors did not take");
    check(worst < 10.0, "the engine's location follows the drive within 10 m: " + worst + " m");
    check(navigationFixes >= fixes.size() - 10, "navigation has a fix along the drive: " + navigationFixes + " of " + fixes.size());
    equal(20, HostDrive.mapAtPosition(fixes.get(fixes.size() - 1)[0], fixes.get(fixes.size() - 1)[1]),
        "the installed map at the last fix (Encamp)");
  }

  /** The user's two ways to Encamp handed over as links; what Java heard goes into events.txt. */
  static void sendTheLinks() throws Exception {
    Native.clearCalls();
    for (String uri : new String[] {"geo:0,0?daddr=Encamp", "tarsel://?open_search"}) {
      Native.JNIHandleIntentURI(uri);
      // past the links' start-up wait of 4 s
      for (int i = 0; i < 50; ++i) {
        Native.JNIEngineNotifyObservers();
        Thread.sleep(100);
      }
      for (Native.Call c : Native.calls())
        if (!c.method.startsWith("Egl")) events.append("link ").append(uri).append(": ").append(c).append('\n');
      Native.clearCalls();
    }
  }

  static void theStartFrameIsDrawn() throws Exception {
    check(HostGL.makeCurrent(), "current");
    HostGL.clear(1, 0, 1);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    equal(true, Native.JNIIsRendererActive(), "rendering into Java's surface");
    tick(30);
    File frame = new File(out, "drive_start.png");
    check(HostGL.writePng(frame.getPath()), "written: " + frame);
    // A frame of the engine over the whole surface: no pixel of the clear colour left.
    int magenta = HostGL.pixel(0, 0);
    for (int y = 0; y < 480; y += 20)
      for (int x = 0; x < 800; x += 20)
        check(HostGL.pixel(x, y) != 0xFFFF00FF, "the engine drew at " + x + ", " + y);
    check(magenta != 0xFFFF00FF, "the corner was drawn");
    if (demo)
      System.out.println("java drive start frame (800 x 480 as Java's surface got it at the first fix: the world map's "
          + "sea at its default view with the 100 km scale bar, not yet the streets round the fix): " + frame);
  }

  static void theEngineStopsAndLeavesNoThread() throws Exception {
    Native.JNIUninitializePlatform();
    HostLog.drain();
    HostLog.stop();
    Map<String, Integer> after = BridgeTests.engineThreads();
    for (int wait = 0; wait < 3000 && !after.equals(threadsBefore); ++wait) {
      Thread.sleep(10);
      after = BridgeTests.engineThreads();
    }
    equal(threadsBefore, after, "threads left after the engine went");
  }

  public static void main(String[] argv) throws Exception {
    root = System.getProperty("wayline.root");
    out = new File(System.getProperty("wayline.out"));
    out.mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    System.loadLibrary("wayline_e2e_host");
    readDrive(Path.of(root, "drive.nmea"));
    check(fixes.size() > 100, "the drive's fixes: " + fixes.size());
    check(HostGL.create(800, 480), "an 800 x 480 off-screen GL context");
    threadsBefore = BridgeTests.engineThreads();
    check("start: the engine starts over the root and draws into Java's surface", AndorraDrive::theEngineStartsOverTheRoot);
    check("position: the first fix and its satellites reach the engine", AndorraDrive::theFirstFixReachesTheEngine);
    check("start: the installed maps hold Andorra, found at the first fix", AndorraDrive::theInstalledMapsHoldAndorraAtTheFirstFix);
    check("frames: the start frame is drawn over the whole surface", AndorraDrive::theStartFrameIsDrawn);
    skip("frames: the start frame shows the streets round the first fix", 132,
        "the product start does not start the common UI's position listener, so nothing centres the map on a fix");
    sendTheLinks();
    skip("search by name: \"Encamp\" through a link and through the search screen", 143,
        "the links' free-text searcher and the directions through the real directions service are not built");
    skip("route on streets: the route to the place found equals the reference route", 135,
        "no directions service turns a chosen place into a route request");
    skip("prompts in words: each turn announced before its junction", 135, "no route is asked from Java");
    skip("instruction events: the navigation listener sees the route's instructions", 135, "no route is asked from Java");
    skip("recalculation: exactly one after the detour", 135, "no route is asked from Java");
    skip("frames a person can read: route colour, labels read by OCR, the instruction panel", 135,
        "no route is shown; nor are streets in view while issue 132 is open");
    check("position: the engine follows every fix of the drive", AndorraDrive::theEngineFollowsTheWholeDrive);
    check("end: the engine stops and leaves no thread", AndorraDrive::theEngineStopsAndLeavesNoThread);
    Files.writeString(new File(out, "spoken.txt").toPath(),
        spoken.length() > 0 ? spoken.toString() : "(nothing spoken: no route is guided)\n");
    Files.writeString(new File(out, "events.txt").toPath(),
        events.length() > 0 ? events.toString()
                            : "(no callback but the GL context's while the links were handled and during the drive)\n");
    if (demo) System.out.println("java drive texts: " + new File(out, "spoken.txt") + ", " + new File(out, "events.txt"));
    System.out.println(skipped + " skipped");
    finish();
  }
}
