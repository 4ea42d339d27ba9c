package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.util.List;

/** Positions, satellites and compass readings from Java reach the started engine. */
final class DeviceSourceTests {
  private DeviceSourceTests() {}

  static final double LAT0 = 42.5063, LON0 = 1.5218;  // Andorra la Vella
  static final double LAT1 = 42.5343, LON1 = 1.5805;  // Encamp

  static void startEngine() {
    // Java's location service starts and is available.
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    ScriptedHost.answer("JNICallback_IsPositionSourceAvailable", true);
    BridgeTests.start("123456789012", BridgeTests.phone(), BridgeTests.card(), true);
    BridgeTests.check(BridgeTests.callNames().contains("OnEngineInitFinished(0)"), "started: " + BridgeTests.callNames());
  }

  static int count(String text, String part) {
    int n = 0;
    for (int i = text.indexOf(part); i >= 0; i = text.indexOf(part, i + 1)) ++n;
    return n;
  }

  static double metres(double lat0, double lon0, double lat1, double lon1) {
    double dy = (lat1 - lat0) * 111320.0;
    double dx = (lon1 - lon0) * 111320.0 * Math.cos(Math.toRadians(lat0));
    return Math.hypot(dx, dy);
  }

  static void fix(long time, double lat, double lon, int method) {
    // Altitude and accuracy flags false: both are still taken.
    Native.JNISetGpsPosition(time, time + 3, lat, lon, false, 1100.0, false, 5.0, true, 90.0, true, 10.0, method);
  }

  static void positionsReachThePositionService() throws Exception {
    long before = System.currentTimeMillis();
    startEngine();
    // The sensor system switched Java's source on.
    BridgeTests.check(BridgeTests.callNames().contains("JNICallback_EnableGpsService()"), "" + BridgeTests.callNames());
    double[] p = HostSources.current();
    BridgeTests.check(p != null, "a position source after start-up");
    BridgeTests.equal(0.0, p[2], "valid before the first fix");
    BridgeTests.equal(4.0, p[1], "position constant");
    BridgeTests.equal(0.0, p[12], "reserved value");
    BridgeTests.equal(0.0, p[17], "no address");
    BridgeTests.equal(p[7], p[13], "both times the construction time");
    BridgeTests.check(p[7] >= before - 1000 && p[7] <= System.currentTimeMillis() + 1000, "construction time " + (long) p[7]);
    BridgeTests.equal(0.0, p[14], "fixes");
    BridgeTests.equal(1.0, p[15], "status at construction");
    BridgeTests.equal(500.0, p[16], "source's first query");
    int[] s = HostSources.satellites();
    BridgeTests.equal(32 * 5, s.length, "32 satellites");
    for (int i = 0; i < 32; ++i) {
      BridgeTests.equal(0, s[5 * i], "not in use " + i);
      BridgeTests.equal(i + 1, s[5 * i + 3], "number " + i);
    }
    BridgeTests.equal(0.0, HostSources.sensorLocation()[2], "no fix in the engine yet");
    BridgeTests.equal(0.0, HostSources.sourceLastKnown()[2], "no last known position before the first fix");

    HostLog.start();
    long now = System.currentTimeMillis();
    fix(now, LAT0, LON0, 1);
    fix(now + 1000, LAT0, LON0, 1);
    p = HostSources.current();
    BridgeTests.equal(1.0, p[2], "valid");
    BridgeTests.equal(1.0, p[0], "method");
    BridgeTests.equal(1100.0, p[10], "altitude without its flag");
    BridgeTests.equal(5.0, p[11], "accuracy without its flag");
    BridgeTests.equal("1.0 90.0 1.0 10.0", p[3] + " " + p[4] + " " + p[5] + " " + p[6], "course and speed");
    BridgeTests.equal((double) (now + 1003), p[7], "time 2");
    BridgeTests.equal((double) (now + 1000), p[13], "time 1");
    BridgeTests.equal(2.0, p[14], "fixes");
    fix(now + 2000, LAT0, LON0, 3);
    String log = HostLog.drain();
    BridgeTests.equal(1, count(log, "ExternalPosition::SetMethod() - Position method changed from 0 to 1"), log);
    BridgeTests.equal(1, count(log, "ExternalPosition::SetMethod() - Position method changed from 1 to 3"), log);
    BridgeTests.equal(2, count(log, "Position method changed"), log);
    HostLog.stop();

    double[] l = HostSources.sensorLocation();
    BridgeTests.equal(LAT0, l[0], "engine latitude");
    BridgeTests.equal(LON0, l[1], "engine longitude");
    BridgeTests.equal(1.0, l[2], "engine fix");

    // The source's last known position is not its current fix: the bridge's
    // UI listener writes it from the fixes the common UI hears, and those
    // need a shown map (none here).
    BridgeTests.equal(0.0, HostSources.sourceLastKnown()[2], "not the current fix");

    // Status 0 keeps the fix, another status clears it until the next fix.
    Native.JNISetGpsStatus(0);
    BridgeTests.equal(1.0, HostSources.current()[2], "valid after status 0");
    Native.JNISetGpsStatus(2);
    p = HostSources.current();
    BridgeTests.equal(0.0, p[2], "valid after status 2");
    BridgeTests.equal(2.0, p[15], "status");

    fix(now + 3000, LAT0, LON0, 3);
    BridgeTests.equal(1.0, HostSources.current()[2], "valid after the next fix");

    // The last known location from Java is the common UI's, never the current one.
    Native.JNISetLastKnownLocation(LAT1, LON1, 8.0, now / 1000, 3);
    p = HostSources.current();
    BridgeTests.equal(LAT0, p[8], "current latitude kept");
    double[] k = HostSources.lastKnown();
    BridgeTests.equal(LAT1 + " " + LON1 + " 1.0", k[0] + " " + k[1] + " " + k[2], "last known position");

    // Java's availability: asked of Java, and the engine's listener hears of changes.
    ScriptedHost.clearCalls();
    Native.JNIGpsAvailabilityUpdated();
    BridgeTests.equal(List.of("JNICallback_IsPositionSourceAvailable()"), BridgeTests.callNames(), "availability asked");
    Native.JNIUninitializePlatform();
    BridgeTests.equal(null, HostSources.current(), "no source without an engine");
    fix(now, LAT0, LON0, 1);  // nothing to write into
  }

  static void satellitesKeepStableSlots() throws Exception {
    startEngine();
    Native.JNIStartGpsSatellite();
    Native.JNISetGpsSatellite(7, 120.9, 45.2, -38.7, true);
    int[] s = HostSources.satellites();
    BridgeTests.equal("1 120 45 0 -38", s[0] + " " + s[1] + " " + s[2] + " " + s[3] + " " + s[4], "slot 0");
    for (int i = 1; i < 32; ++i) BridgeTests.equal(i + 1, s[5 * i + 3], "untouched number " + i);
    // Values Java cannot express as int32: NaN 0, the rest clamped.
    Native.JNISetGpsSatellite(7, Double.NaN, 1e12, -1e12, false);
    s = HostSources.satellites();
    BridgeTests.equal("0 0 2147483647 0 -2147483648", s[0] + " " + s[1] + " " + s[2] + " " + s[3] + " " + s[4],
        "slot 0 again, clamped");
    // 31 more distinct ids fill the slots; a 33rd is dropped.
    for (int id = 100; id < 131; ++id) Native.JNISetGpsSatellite(id, id, 10, 20, true);
    Native.JNISetGpsSatellite(500, 999, 999, 999, true);
    s = HostSources.satellites();
    for (int i = 1; i < 32; ++i) {
      BridgeTests.equal(99 + i, s[5 * i + 1], "value a of slot " + i);
      BridgeTests.equal(i, s[5 * i + 3], "number of slot " + i);
    }
    // A repeated id reuses its slot.
    Native.JNISetGpsSatellite(115, 5, 6, 7, false);
    s = HostSources.satellites();
    BridgeTests.equal("0 5 6 16 7", s[80] + " " + s[81] + " " + s[82] + " " + s[83] + " " + s[84], "slot 16");
    // A new series: the 33rd id now has the first slot.
    Native.JNIStartGpsSatellite();
    Native.JNISetGpsSatellite(500, 33, 34, 35, true);
    s = HostSources.satellites();
    BridgeTests.equal("1 33 34 0 35", s[0] + " " + s[1] + " " + s[2] + " " + s[3] + " " + s[4], "new series");
    BridgeTests.equal(100, s[6], "slot 1 keeps its last values");
    Native.JNIUninitializePlatform();
  }

  static void compassReadingsReachTheCompassService() throws Exception {
    startEngine();
    ScriptedHost.clearCalls();
    BridgeTests.equal(0, HostSources.compassRecord(true), "start");
    BridgeTests.equal(List.of("JNICallback_SetCompassSensorEnabled(true)"), BridgeTests.callNames(), "sensor on");
    BridgeTests.equal("1 ", HostSources.compassEvents(), "unavailable before any reading");
    Native.JNISetCompassData(90.5, 3.0, 4.0);
    Native.JNISetCompassDataUnavailable();
    BridgeTests.equal("1 {90.5, 22.5, 3, 4} 0 {0, 32768, 32768, 32768} 1 ", HostSources.compassEvents(), "readings");
    ScriptedHost.clearCalls();
    BridgeTests.equal(0, HostSources.compassRecord(false), "stop");
    BridgeTests.equal(List.of("JNICallback_SetCompassSensorEnabled(false)"), BridgeTests.callNames(), "sensor off");
    Native.JNISetCompassData(10.0, 1.0, 2.0);
    BridgeTests.equal("", HostSources.compassEvents(), "a reading without listener is dropped");
    // The engine's compass service, started, takes the source's readings.
    double[] c = HostSources.compassService(true);
    BridgeTests.equal(1.0, c[0], "unavailable after its start");
    Native.JNISetCompassData(45.0, 1.0, 2.0);
    c = HostSources.compassService(false);
    BridgeTests.equal("0.0 22.5 1.0 2.0", c[0] + " " + c[2] + " " + c[3] + " " + c[4], "the service's reading");
    Native.JNIUninitializePlatform();
  }

  /** A satellite of a GSV sentence: number, elevation, azimuth, signal (-1 none). */
  record Satellite(int id, double elevation, double azimuth, double signal) {}

  /** A fix of an RMC sentence with the satellites reported since the one before. */
  record Fix(long time, double lat, double lon, double speed, double course, List<Satellite> satellites) {}

  /** Whether the sentence's two hexadecimal digits after "*" are the XOR of the characters between "$" and "*". */
  static boolean checksumHolds(String line) {
    int star = line.lastIndexOf('*');
    if (!line.startsWith("$") || star < 0 || star + 3 > line.length()) return false;
    int sum = 0;
    for (int i = 1; i < star; ++i) sum ^= line.charAt(i);
    try {
      return sum == Integer.parseInt(line.substring(star + 1, star + 3), 16);
    } catch (NumberFormatException e) {
      return false;
    }
  }

  /** "ddmm.mmmm" (or "dddmm.mmmm") with its hemisphere letter, in degrees. */
  static double degrees(String value, String hemisphere) {
    double v = Double.parseDouble(value);
    double d = Math.floor(v / 100.0);
    double out = d + (v - d * 100.0) / 60.0;
    return hemisphere.equals("S") || hemisphere.equals("W") ? -out : out;
  }

  static double number(String[] f, int i, double otherwise) {
    return i < f.length && !f[i].isEmpty() ? Double.parseDouble(f[i]) : otherwise;
  }

  /** The valid RMC fixes of a receiver's log, each with the GSV satellites since the last one. */
  static List<Fix> readLog(java.nio.file.Path log) throws Exception {
    List<Fix> fixes = new java.util.ArrayList<>();
    List<Satellite> seen = new java.util.ArrayList<>();
    for (String raw : java.nio.file.Files.readAllLines(log, java.nio.charset.StandardCharsets.ISO_8859_1)) {
      String line = raw.trim();
      if (!checksumHolds(line)) continue;
      String[] f = line.substring(1, line.lastIndexOf('*')).split(",", -1);
      if (f[0].endsWith("GSV")) {
        for (int i = 4; i + 3 < f.length + 1 && i < f.length; i += 4)
          if (!f[i].isEmpty())
            seen.add(new Satellite(Integer.parseInt(f[i]), number(f, i + 1, 0), number(f, i + 2, 0), number(f, i + 3, -1)));
      } else if (f[0].endsWith("RMC") && f.length > 9 && f[2].equals("A") && !f[3].isEmpty() && !f[5].isEmpty()) {
        java.time.LocalDateTime at = java.time.LocalDateTime.of(2000 + Integer.parseInt(f[9].substring(4, 6)),
            Integer.parseInt(f[9].substring(2, 4)), Integer.parseInt(f[9].substring(0, 2)),
            Integer.parseInt(f[1].substring(0, 2)), Integer.parseInt(f[1].substring(2, 4)),
            Integer.parseInt(f[1].substring(4, 6)), (int) Math.round(number(f, 1, 0) % 1.0 * 1000) * 1000000);
        long time = at.toInstant(java.time.ZoneOffset.UTC).toEpochMilli();
        fixes.add(new Fix(time, degrees(f[3], f[4]), degrees(f[5], f[6]), number(f, 7, 0) * 0.514444,
            number(f, 8, 0), new java.util.ArrayList<>(seen)));
        seen.clear();
      }
    }
    return fixes;
  }

  /** The reference decoder's positions of the log ("lat", "lon" of its TPV reports). */
  static List<double[]> referencePositions(java.nio.file.Path check) throws Exception {
    List<double[]> out = new java.util.ArrayList<>();
    java.util.regex.Pattern lat = java.util.regex.Pattern.compile("\"lat\":(-?[0-9.]+)");
    java.util.regex.Pattern lon = java.util.regex.Pattern.compile("\"lon\":(-?[0-9.]+)");
    for (String line : java.nio.file.Files.readAllLines(check)) {
      if (!line.contains("\"class\":\"TPV\"")) continue;
      java.util.regex.Matcher a = lat.matcher(line), b = lon.matcher(line);
      if (a.find() && b.find()) out.add(new double[] {Double.parseDouble(a.group(1)), Double.parseDouble(b.group(1))});
    }
    return out;
  }

  /**
   * A real receiver's log (a walk that turns back, from the outside data)
   * read by Java and fed fix by fix with its satellites through the
   * position natives: the screen controller's position service and the
   * engine's sensor system have each fix.
   */
  static void aReceiversLogFedThroughTheNativesIsTheEnginesPosition() throws Exception {
    java.nio.file.Path log = java.nio.file.Path.of(System.getProperty("wayline.nmea"), "haicom-305N.log");
    if (!java.nio.file.Files.exists(log)) {
      System.out.println("skipped: needs " + log + " of the shared data folder, which is missing");
      return;
    }
    List<Fix> fixes = readLog(log);
    BridgeTests.check(fixes.size() >= 50, "the log's valid fixes: " + fixes.size());
    // Java read the fixes as the reference decoder does (which reports a
    // fix's GGA position where the receiver's two sentences differ).
    List<double[]> reference = referencePositions(java.nio.file.Path.of(log + ".chk"));
    int known = 0;
    for (Fix f : fixes)
      for (double[] r : reference)
        if (Math.abs(r[0] - f.lat()) < 1e-6 && Math.abs(r[1] - f.lon()) < 1e-6) {
          ++known;
          break;
        }
    BridgeTests.check(known >= fixes.size() * 95 / 100, "fixes the reference decoder also reads: " + known + " of "
        + fixes.size());
    startEngine();
    Native.JNIEngineNotifyObservers();
    double worst = 0, moved = 0;
    int n = 0, satellites = 0;
    for (Fix f : fixes) {
      Native.JNIStartGpsSatellite();
      for (Satellite s : f.satellites())
        Native.JNISetGpsSatellite(s.id(), s.azimuth(), s.elevation(), Math.max(0, s.signal()), s.signal() > 0);
      Native.JNISetGpsPosition(f.time(), f.time(), f.lat(), f.lon(), false, 0.0, true, 5.0, true, f.course(), true,
          f.speed(), 1);
      Native.JNIEngineNotifyObservers();
      double[] service = HostSources.servicePosition();
      BridgeTests.check(service != null && service[3] == 1.0, "Java's source feeds the controller's position service");
      BridgeTests.equal(1.0, service[2], "the service's position is valid at fix " + n);
      worst = Math.max(worst, metres(f.lat(), f.lon(), service[0], service[1]));
      double[] sensor = HostSources.sensorLocation();
      BridgeTests.equal(1.0, sensor[2], "the engine's fix at " + n);
      worst = Math.max(worst, metres(f.lat(), f.lon(), sensor[0], sensor[1]));
      double[] source = HostSources.current();
      BridgeTests.equal((double) f.time(), source[7], "the fix's time at " + n);
      if (n > 0) moved += metres(fixes.get(n - 1).lat(), fixes.get(n - 1).lon(), f.lat(), f.lon());
      // The fix's satellites, in use where the receiver heard them.
      java.util.Map<Integer, Satellite> heard = new java.util.LinkedHashMap<>();
      for (Satellite sat : f.satellites()) heard.put(sat.id(), sat);
      int[] slots = HostSources.satellites();
      for (Satellite sat : heard.values()) {
        boolean found = false;
        // (A slot's number is its index: a satellite is told by its values.)
        for (int i = 0; i < 32; ++i)
          found |= slots[5 * i] == (sat.signal() > 0 ? 1 : 0) && slots[5 * i + 1] == (int) sat.azimuth()
              && slots[5 * i + 2] == (int) sat.elevation() && slots[5 * i + 4] == (int) Math.max(0, sat.signal());
        BridgeTests.check(found, "satellite " + sat.id() + " of fix " + n + ": " + java.util.Arrays.toString(slots));
      }
      satellites += heard.size();
      ++n;
    }
    BridgeTests.check(worst < 0.5, "every fix reached the engine: worst " + worst + " m");
    BridgeTests.check(moved > 20.0, "the walk moved: " + moved + " m");
    BridgeTests.check(satellites > 100, "the satellites heard along the walk: " + satellites);
    if (BridgeTests.demo)
      System.out.println("java host replayed " + log.getFileName() + ": " + n + " fixes, " + Math.round(moved)
          + " m walked, worst " + worst + " m");
    // Before the engine goes, Java's UI listener keeps the last known position.
    ScriptedHost.clearCalls();
    Native.JNIUninitializePlatform();
    BridgeTests.equal(1, BridgeTests.filter(BridgeTests.callNames(), "SetLastKnownPosition").size(),
        "the last known position handed to Java at exit: " + BridgeTests.callNames());
  }

  /** A drive from Andorra la Vella to Encamp at 10 m/s, a fix a second with its satellites. */
  static void aDriveFromJavaIsFollowedByTheEngine() throws Exception {
    startEngine();
    double length = metres(LAT0, LON0, LAT1, LON1);
    int steps = (int) (length / 10.0);
    long t = System.currentTimeMillis();
    double worst = 0;
    boolean hadFix = false;
    int spokenCount = 0;
    java.io.File spokenLog = new java.io.File(BridgeTests.out, "drive_spoken.txt");
    StringBuilder spokenTexts = new StringBuilder();
    for (int i = 0; i <= steps; i += 10) {
      double f = (double) i / steps;
      double lat = LAT0 + f * (LAT1 - LAT0), lon = LON0 + f * (LON1 - LON0);
      Native.JNIStartGpsSatellite();
      for (int sat = 1; sat <= 8; ++sat) Native.JNISetGpsSatellite(sat, sat * 40, 30 + sat, 35, true);
      Native.JNISetGpsPosition(t, t, lat, lon, true, 1100.0, true, 4.0, true, 55.0, true, 10.0, 1);
      Native.JNIEngineNotifyObservers();
      double[] l = HostSources.sensorLocation();
      BridgeTests.equal(1.0, l[2], "engine fix at step " + i);
      worst = Math.max(worst, metres(lat, lon, l[0], l[1]));
      hadFix |= l[3] == 1.0;
      // Every kilometre a spoken prompt: Java speaks it and reports its end a tick later.
      if (i % 100 == 0) {
        int left = (int) Math.round(length - i * 10.0);
        ScriptedHost.clearCalls();
        BridgeTests.equal(0, HostSpeech.prompt("In " + left + " m, arrive at Encamp"), "prompt at step " + i);
        List<String> said = BridgeTests.filter(BridgeTests.callNames(), "JNICallback_TTS_OnPlayerSpeak");
        BridgeTests.equal(1, said.size(), "spoken at step " + i);
        String line = "t+" + (i) + " s: " + said.get(0);
        spokenTexts.append(line).append('\n');
        if (BridgeTests.demo) System.out.println("java host spoke " + line);
        Native.JNIEngineNotifyObservers();
        Native.JNITTSPlayerNotifyFinished();
        BridgeTests.equal(1, HostSpeech.prompt(null), "idle again at step " + i);
        ++spokenCount;
      }
      t += 10000;
    }
    java.nio.file.Files.writeString(spokenLog.toPath(), spokenTexts.toString());
    BridgeTests.check(spokenCount >= 3, "prompts along the drive: " + spokenCount);
    BridgeTests.check(worst < 10.0, "the engine's position follows within 10 m: " + worst);
    BridgeTests.check(hadFix, "navigation has a fix");
    if (BridgeTests.demo) System.out.println("java host drive: " + (steps / 10 + 1) + " fixes, worst " + worst + " m");
    Native.JNIUninitializePlatform();
  }
}
