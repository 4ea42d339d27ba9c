package com.tarsel.terra5.host;

import com.tarsel.terra5.cloud.CloudSync;
import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.GenericDialogData;
import com.tarsel.terra5.mvc.GenericFormData;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.io.File;
import java.util.ArrayList;
import java.util.List;

/**
 * Links and place natives acting on the started engine over the Andorra map:
 * map links searched as free text over the map, shown on the main map or
 * planned as routes by the navigation control, location actions through the
 * location details, a stored contact's address, a search result record shown
 * at the lower middle of the surface, and a person of the address book
 * located. Run under -Xcheck:jni.
 */
public final class LinkActionTests extends HostTestBase {
  static final double LAT0 = 42.5063, LON0 = 1.5218;  // Andorra la Vella
  static final double LAT1 = 42.5343, LON1 = 1.5805;  // Encamp
  static final boolean demo = System.getProperty("wayline.demo") != null;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ViewCalls.clear();
      HostPlaces.hideBubble();
    }, null);
  }

  /** A few seconds of fixes standing in Andorra la Vella. */
  static void fix() throws InterruptedException {
    for (int i = 0; i < 5; ++i) {
      long t = System.currentTimeMillis();
      Native.JNIStartGpsSatellite();
      for (int sat = 1; sat <= 8; ++sat) Native.JNISetGpsSatellite(sat, sat * 40, 30 + sat, 35, true);
      Native.JNISetGpsPosition(t, t, LAT0, LON0, true, 1100.0, true, 4.0, true, 0.0, true, 0.0, 1);
      for (int k = 0; k < 10; ++k) {
        Native.JNIEngineNotifyObservers();
        Thread.sleep(10);
      }
    }
    double[] p = HostSources.sensorLocation();
    check(p != null && p[2] == 1.0 && Math.abs(p[0] - LAT0) < 0.001 && Math.abs(p[1] - LON0) < 0.001,
        "the engine has the fix: " + (p == null ? null : p[0] + "," + p[1]));
    // The common UI hears of it too (its position is the routes' start).
    double[] shown = HostPlaces.position();
    check(shown != null && Math.abs(shown[0] - LAT0) < 0.001 && Math.abs(shown[1] - LON0) < 0.001,
        "the common UI's position: " + (shown == null ? null : shown[0] + "," + shown[1]));
  }

  /** "name@lat,lon": the name and both coordinates within 0.01 degrees. */
  static void near(String shown, String name, double lat, double lon, String what) {
    check(shown.contains("@"), what + ": nothing shown: <" + shown + ">");
    String[] parts = shown.substring(shown.lastIndexOf('@') + 1).split(",");
    double la = Double.parseDouble(parts[0]), lo = Double.parseDouble(parts[1].split(" ")[0]);
    check(Math.abs(la - lat) < 0.01 && Math.abs(lo - lon) < 0.01, what + ": " + shown);
    if (name != null) check(shown.startsWith(name + "@") || shown.contains(" " + name + "@"), what + ": " + shown);
  }

  static long lastDialog() {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).startsWith("createDialog("))
        return Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
    return -1;
  }

  /** The last dialog Java was asked to open with that title, or -1. */
  static long dialogTitled(String title) {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i) {
      if (!calls.get(i).startsWith("createDialog(")) continue;
      long id = Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
      if (title.equals(GenericDialogData.jniGetTitle(id))) return id;
    }
    return -1;
  }

  /** Title and message of every dialog Java was asked to open. */
  static String dialogTexts() {
    StringBuilder out = new StringBuilder();
    for (String c : ViewCalls.calls()) {
      if (!c.startsWith("createDialog(")) continue;
      long id = Long.parseLong(c.replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
      out.append('[').append(q(GenericDialogData.jniGetTitle(id))).append(": ").append(q(GenericDialogData.jniGetMessage(id))).append(']');
    }
    return out.toString();
  }

  static int dialogsOpened() {
    int n = 0;
    for (String c : ViewCalls.calls()) n += c.startsWith("createDialog(") ? 1 : 0;
    return n;
  }

  static void answer(long dialog, int button) {
    GenericDialogData.jniNotifyButtonPressed(dialog, button);
    GenericDialogData.jniNotifyClosedDialog(dialog);
  }

  static void said(String uri, String did) {
    if (demo) System.out.println("java link " + uri + " -> " + did);
  }

  static void aDirectionsLinkPlansTheRouteWithTheNavigationControl() throws Exception {
    // The travel mode is to be asked at each start.
    check(HostPlaces.setIntSetting(54, 2), "the driving mode setting");
    // Given before the UI is ready: it waits for the start-up timer.
    Native.JNIHandleIntentURI("geo:0,0?daddr=42.5343,1.5805");
    equal("0 none car routing=0 route=0", HostPlaces.route(), "nothing planned before the UI is ready");
    check(tickUntil(() -> HostPlaces.route().startsWith("1 ")), "the route request came: " + HostPlaces.route());
    String route = HostPlaces.route();
    near(route.substring(2), null, LAT1, LON1, "the destination from the current position");
    check(route.contains(" car "), "driving: " + route);
    said("geo:0,0?daddr=42.5343,1.5805", route);
    // The navigation control's questions are Java's dialogs, one at a time:
    // the disclaimer, then (driving mode 2: ask) the travel mode; nothing
    // is calculated before their answers.
    String disclaimerTitle = HostDialogs.text(179), modeTitle = HostDialogs.text(431);
    check(tickUntil(() -> dialogTitled(disclaimerTitle) >= 0), "the disclaimer asked: " + ViewCalls.calls() + " " + dialogTexts());
    long disclaimer = dialogTitled(disclaimerTitle);
    equal(HostDialogs.text(180), GenericDialogData.jniGetMessage(disclaimer), "the disclaimer's text");
    equal(2, GenericDialogData.jniGetButtonsCount(disclaimer), "accept and decline");
    equal(HostDialogs.text(181), GenericDialogData.jniGetButtonLabel(disclaimer, 0), "accept first");
    for (int i = 0; i < 200; ++i) Native.JNIEngineNotifyObservers();
    equal(1, dialogsOpened(), "one question at a time: " + ViewCalls.calls());
    check(HostPlaces.route().endsWith(" route=0"), "nothing calculated yet: " + HostPlaces.route());
    answer(disclaimer, 0);
    equal(1, HostPlaces.boolSetting(28), "the disclaimer's acceptance stored");
    check(tickUntil(() -> dialogTitled(modeTitle) >= 0), "the travel mode asked: " + ViewCalls.calls());
    long mode = dialogTitled(modeTitle);
    equal(3, GenericDialogData.jniGetButtonsCount(mode), "two modes and cancel");
    equal(HostDialogs.text(517), GenericDialogData.jniGetButtonLabel(mode, 0), "the first mode");
    equal(HostDialogs.text(518), GenericDialogData.jniGetButtonLabel(mode, 1), "the second mode");
    check(HostPlaces.route().contains("route=0"), "nothing calculated before the mode: " + HostPlaces.route());
    answer(mode, 0);
    // The start goes on from Java's fix (the engine's position service
    // reports it as a valid position): the route is calculated, no error
    // ("no position" or another) is told.
    List<String> errors = List.of(HostDialogs.text(6), HostDialogs.text(483), HostDialogs.text(484), HostDialogs.text(485));
    int opened = dialogsOpened();
    check(tickUntil(() -> HostPlaces.route().endsWith("routing=0 route=1") || dialogsOpened() > opened),
        "the start went on: " + HostPlaces.route() + " " + ViewCalls.calls());
    if (dialogsOpened() > opened) {
      long error = lastDialog();
      String text = GenericDialogData.jniGetMessage(error);
      answer(error, 0);
      check(!errors.contains(text), "no error told: " + q(text));
    }
    check(HostPlaces.route().endsWith("routing=0 route=1"), "the route from the current position: " + HostPlaces.route());
    said("the disclaimer and the travel mode answered", HostPlaces.route());
    Native.JNIHandleIntentURI("geo:0,0?daddr=42.5343,1.5805&directionsmode=walking");
    check(HostPlaces.route().contains(" foot "), "on foot at once once ready: " + HostPlaces.route());
    Native.JNIHandleIntentURI("geo:0,0?daddr=42.5343,1.5805&directionsmode=flying");
    check(HostPlaces.route().contains(" car "), "an unknown mode drives: " + HostPlaces.route());
  }

  static void aDirectionsLinkToANamedPlacePlansTheRouteToTheSearchedPlace() throws Exception {
    // The name is searched over the map around the position; the route to
    // the first hit is requested.
    Native.JNIHandleIntentURI("geo:0,0?daddr=Encamp");
    check(tickUntil(() -> HostPlaces.route().contains("Encamp@")), "the route request came: " + HostPlaces.route());
    near(HostPlaces.route().substring(2), "Encamp", LAT1, LON1, "Encamp, the searched destination");
    said("geo:0,0?daddr=Encamp", HostPlaces.route());
  }

  static void aFreeTextQueryFindsThePlaceOverTheMap() throws Exception {
    // The map's places searched around the position: the town, and the
    // sanctuary up the valley by a word of its name.
    Object[][] cases = {{"Encamp", LAT1, LON1}, {"Meritxell", 42.5536, 1.5906}};
    for (Object[] q : cases) {
      String word = (String) q[0];
      HostPlaces.hideBubble();
      ViewCalls.clear();
      Native.JNIHandleIntentURI("geo:0,0?q=" + word);
      check(tickUntil(() -> !HostPlaces.bubble().isEmpty() || lastDialog() >= 0), "an answer to " + word);
      String shown = HostPlaces.bubble();
      check(shown.contains(word), word + " found: <" + shown + "> " + ViewCalls.calls());
      near(shown, null, (Double) q[1], (Double) q[2], word + " where it lies");
      said("geo:0,0?q=" + word, shown);
    }
  }

  static void mapLinksShowPlacesAndAdjustTheMap() throws Exception {
    Native.JNIHandleIntentURI("geo:42.5343,1.5805");
    String shown = HostPlaces.bubble();
    near(shown, null, LAT1, LON1, "coordinates shown at once");
    said("geo:42.5343,1.5805", shown);
    double[] centre = HostPlaces.mapPoint(400, 240);
    check(centre != null && Math.abs(centre[0] - LAT1) < 0.001 && Math.abs(centre[1] - LON1) < 0.001,
        "the main map is centred on the point: " + (centre == null ? null : centre[0] + "," + centre[1]));

    HostPlaces.hideBubble();
    Native.JNIHandleIntentURI("geo:0,0?q=42.5063,1.5218&z=14&t=k");
    near(HostPlaces.bubble(), null, LAT0, LON0, "the query's place");
    tickUntil(() -> HostPlaces.zoomLevel() == 14);
    equal(14, HostPlaces.zoomLevel(), "zoom after the main action");
    // A second zoom while the first one's move is still under way (over
    // the sea nothing draws it on) takes over: the map arrives at it.
    Native.JNIHandleIntentURI("geo:0,0?q=42.5063,1.5218&z=20");
    tickUntil(() -> HostPlaces.zoomLevel() == 20);
    equal(20, HostPlaces.zoomLevel(), "the second zoom");
    equal(1, HostPlaces.intSetting(58), "satellite view (the map style)");
    Native.JNIHandleIntentURI("geo:0,0?t=m");
    equal(0, HostPlaces.intSetting(58), "standard view");
  }

  static void aQueryNearAPlaceIsSearchedAroundThatPlace() throws Exception {
    // Both names are searched over the map one after the other, then the
    // query once more around the near place's result; only that is shown.
    HostPlaces.hideBubble();
    ViewCalls.clear();
    String uri = "geo:0,0?q=Meritxell&near=Encamp";
    Native.JNIHandleIntentURI(uri);
    check(tickUntil(() -> !HostPlaces.bubble().isEmpty() || lastDialog() >= 0), "an answer to " + uri);
    String shown = HostPlaces.bubble();
    check(shown.contains("Meritxell"), "the query's place: <" + shown + "> " + ViewCalls.calls());
    near(shown, null, 42.5536, 1.5906, "Meritxell, up the valley from Encamp");
    said(uri, shown);

    // A map centre with a zoom and the parameters that are only kept: the
    // point shown at once, the zoom after it.
    HostPlaces.hideBubble();
    uri = "geo:0,0?ll=42.5536,1.5906&sll=42.5,1.5&spn=0.1,0.1&sspn=0.2,0.2&zoom=15";
    Native.JNIHandleIntentURI(uri);
    near(HostPlaces.bubble(), null, 42.5536, 1.5906, "the centre shown");
    tickUntil(() -> HostPlaces.zoomLevel() == 15);
    equal(15, HostPlaces.zoomLevel(), "the zoom after the centre");
    said(uri, HostPlaces.bubble() + " zoom " + HostPlaces.zoomLevel());
  }

  static void aFreeTextQueryWithoutResultTellsTheUser() throws Exception {
    // Searched through the common UI's search around the position; offline
    // and without a hit the no-connection message shows.
    HostPlaces.hideBubble();
    ViewCalls.clear();
    Native.JNIHandleIntentURI("geo:0,0?q=qqxqqzz");
    check(tickUntil(() -> lastDialog() >= 0), "a message: " + ViewCalls.calls());
    answer(lastDialog(), 0);
    equal("", HostPlaces.bubble(), "nothing shown");
  }

  static void locationActionsGoThroughTheLocationDetails() throws Exception {
    String uri = "tarsel://?show_on_map&name=Caf%C3%A9+au+lait&lat=42.5063&lon=1.5218";
    Native.JNIHandleIntentURI(uri);
    String shown = HostPlaces.bubble();
    near(shown, "Caf\u00e9 au lait", LAT0, LON0, "the decoded place on the map");
    said(uri, shown);

    ViewCalls.clear();
    Native.JNIHandleIntentURI("tarsel://?add_to_favorites&name=Casa+de+la+Vall&lat=42.5067&lon=1.5213");
    long question = lastDialog();
    check(question >= 0, "a link that stores asks first: " + ViewCalls.calls());
    check(!ViewCalls.calls().toString().contains("GenericFormData"), "no form before the answer");
    ViewCalls.clear();
    answer(question, 0);
    tickUntil(() -> ViewCalls.calls().toString().contains("createView("));
    check(ViewCalls.calls().toString().contains("createView("), "after yes the favourite's form opens: "
        + ViewCalls.calls());
    check(!HostPlaces.storeNames(0).contains("Casa de la Vall"), "stored only once the form is saved");

    // A place's alert link opens the alert editor's screen: one view whose
    // form face shows the alert's settings and whose list face the three tabs.
    ViewCalls.clear();
    Native.JNIHandleIntentURI("tarsel://?save_alert&name=Encamp&lat=42.5343&lon=1.5805");
    long asked = lastDialog();
    check(asked >= 0, "a link that stores asks first: " + ViewCalls.calls());
    ViewCalls.clear();
    answer(asked, 0);
    tickUntil(() -> ViewCalls.calls().toString().contains("createAlertsView("));
    long alerts = -1;
    for (String c : ViewCalls.calls())
      if (c.startsWith("createAlertsView(")) alerts = Long.parseLong(c.replaceAll("^.*, ([0-9]+)\\)$", "$1"));
    check(alerts >= 100, "after yes the alert editor opens: " + ViewCalls.calls());
    equal(2, GenericFormData.jniGetGroupsCount(alerts), "the alert's settings and its e-mail channel");
    equal("Encamp", GenericFormData.jniGetValueAsString(alerts, 0, 1), "the place's name");
    equal(false, GenericFormData.jniIsRowEnabled(alerts, 0, 1), "read-only while the alert is off");
    equal(3, UIGenericViewData.JNIGetItemsCount(alerts, 0), "the tabs");
    // The Twitter tab: the form shows that channel and the view hears of both parts.
    ViewCalls.clear();
    UIGenericViewData.JNIOnTap(alerts, 0, 1);
    equal(3, GenericFormData.jniGetRowsCount(alerts, 1), "Twitter's switch and its two texts");
    check(ViewCalls.calls().contains("alertsDidUpdateAllValues(" + alerts + ", 1)"), "the tab bar: " + ViewCalls.calls());
    GenericFormData.jniNotifyCloseView(alerts);
  }

  static void aStoredContactsAddressShowsTheContact() throws Exception {
    check(HostPlaces.addContact("Joan Pujol", "Carrer Major 3, Encamp", 42.5350, 1.5810), "a contact stored");
    String before = HostPlaces.route();
    Native.JNIHandleIntentURI("geo:0,0?q=Carrer+Major+3,+Encamp");
    near(HostPlaces.bubble(), "Joan Pujol", 42.5350, 1.5810, "the contact on the map, no search");
    for (int i = 0; i < 50; ++i) Native.JNIEngineNotifyObservers();
    near(HostPlaces.bubble(), "Joan Pujol", 42.5350, 1.5810, "nothing executed after it");
    equal(before, HostPlaces.route(), "no route");
  }

  static void aSearchResultRecordIsShownAtTheLowerMiddle() throws Exception {
    LandmarkRecordTests.Writer w = new LandmarkRecordTests.Writer();
    w.i(3).i(1).i(Integer.reverseBytes(1)).d(LAT0).d(LON0).d(1023.0).s("Pla\u00e7a del Poble");
    for (int f = 0; f <= 18; ++f) {
      if (f == 12) continue;
      w.s(f == 9 ? "Andorra la Vella" : "");
    }
    w.i(0).s("").i(0).s("").s("");
    equal(0, Native.JNIEngineShowSearchResultOnMap(w.bytes(), 7), "always 0");
    near(HostPlaces.bubble(), "Pla\u00e7a del Poble", LAT0, LON0, "its bubble");
    double[] at = HostPlaces.mapPoint(400, 360);
    check(at != null && Math.abs(at[0] - LAT0) < 0.0005 && Math.abs(at[1] - LON0) < 0.0005,
        "the place under (400, 360): " + (at == null ? null : at[0] + "," + at[1]));
    HostPlaces.hideBubble();
    equal(0, Native.JNIEngineShowSearchResultOnMap(null, 0), "no record");
    equal("", HostPlaces.bubble(), "nothing shown without a record");
  }

  static void aPersonOfTheAddressBookIsLocated() throws Exception {
    Native.JNISetContactInfo();  // (no contact yet: nothing)
    equal("", HostPlaces.bubble(), "nothing without a contact");
    Native.JNICreateContactInfo();
    Native.JNIAddField(5, "Marta");
    Native.JNIStartGroupOfFields();
    Native.JNIAddField(0, "Encamp");
    Native.JNIAddField(7, "42.5343 1.5805");
    Native.JNIEndGroupOfFields();
    Native.JNISetContactInfo();
    near(HostPlaces.bubble(), null, LAT1, LON1, "the located person on the map");
    HostPlaces.hideBubble();
    Native.JNISetContactInfo();  // (handing it over does not end it)
    near(HostPlaces.bubble(), null, LAT1, LON1, "the same person again");
  }

  static final int LAND = 0xF0FFE2FF, WATER = 0xB3D1FFFF;

  // A road's fill or casing: the orange of the primary and secondary roads.
  static boolean isRoad(int c) {
    int r = c >>> 24, g = (c >>> 16) & 0xFF, b = (c >>> 8) & 0xFF;
    return r >= 0xA0 && g >= 0x50 && g <= 0xB0 && b <= 0x50;
  }

  // A planned route's line: the blue of the route or the dark grey of an
  // alternative, drawn along the streets it takes.
  static boolean isRouteBlue(int c) {
    int r = c >>> 24, g = (c >>> 16) & 0xFF, b = (c >>> 8) & 0xFF;
    return b >= 0xC0 && r <= 0x60 && g >= 0x60;
  }

  static boolean isRoute(int c) {
    int r = c >>> 24, g = (c >>> 16) & 0xFF, b = (c >>> 8) & 0xFF;
    return isRouteBlue(c) || (r >= 0x30 && r <= 0x70 && Math.abs(r - g) <= 8 && Math.abs(g - b) <= 8);
  }

  static boolean roadNear(int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        int c = HostGL.pixel(x + dx, y + dy);
        if (isRoad(c) || isRoute(c)) return true;
      }
    return false;
  }

  static void theMainMapDrawsTheAndorraMapIntoJavasSurface() throws Exception {
    // After the zooms of the links before: a link zooms in around the middle
    // of the surface, so the town stays under it and the map's land is drawn
    // over the whole frame instead of the sea; at this zoom the town's
    // streets show (the view's detailed tiles).
    HostPlaces.hideBubble();
    Native.JNIHandleIntentURI("geo:42.5063,1.5218?z=82");
    HostPlaces.hideBubble();
    check(tickUntil(() -> HostPlaces.zoomLevel() == 82), "zoomed in: " + HostPlaces.zoomLevel());
    // (Java draws when the engine asks: the ticks after the zoom)
    for (int i = 0; i < 60; ++i) {
      Native.JNIEngineNotifyObservers();
      Thread.sleep(10);
    }
    File frame = new File(System.getProperty("wayline.out"), "andorra_la_vella_frame.png");
    HostGL.writePng(frame.getPath());
    if (demo) System.out.println("java host frame over Andorra la Vella (800 x 480, zoom 82): " + frame);
    double[] centre = HostPlaces.mapPoint(400, 240);
    check(centre != null && Math.abs(centre[0] - LAT0) < 0.001 && Math.abs(centre[1] - LON0) < 0.001,
        "the town under the middle: " + (centre == null ? null : centre[0] + "," + centre[1]));
    int[][] land = {{5, 5}, {795, 5}, {200, 100}, {700, 400}};
    for (int[] p : land) {
      int c = HostGL.pixel(p[0], p[1]);
      check(c != WATER, "not the sea at " + p[0] + "," + p[1] + "; see " + frame);
      equal(Integer.toHexString(LAND), Integer.toHexString(c), "the land at " + p[0] + "," + p[1] + "; see " + frame);
    }
    // The town's streets: the street north from the roundabout of the
    // centre, the avenue along the valley east of it, its roundabout, and
    // the roundabout west of the centre.
    // (The routes the links planned from the current position are drawn
    // over the streets they take.)
    int[][] streets = {{404, 280}, {500, 212}, {586, 285}, {283, 281}};
    for (int[] p : streets)
      check(roadNear(p[0], p[1], 5), "a street at " + p[0] + "," + p[1] + ": "
          + Integer.toHexString(HostGL.pixel(p[0], p[1])) + "; see " + frame);
    int roads = 0;
    for (int y = 0; y < 480; y += 2)
      for (int x = 0; x < 800; x += 2) roads += isRoad(HostGL.pixel(x, y)) ? 1 : 0;
    check(roads > 800 * 480 / 4 / 50, "streets over the frame: " + roads + " of " + (800 * 480 / 4));
    int routed = 0;
    for (int y = 0; y < 480; y += 2)
      for (int x = 0; x < 800; x += 2) routed += isRouteBlue(HostGL.pixel(x, y)) ? 1 : 0;
    check(routed > 200, "the planned route drawn from the town: " + routed + " pixels; see " + frame);
    // The town's name as the map names it, without the name list's mark.
    String labels = HostPlaces.cityLabels();
    check(labels.contains("\nAndorra la Vella@") || labels.startsWith("Andorra la Vella@"),
        "the town's label: " + labels);
    for (String l : labels.split("\n"))
      check(l.isEmpty() || !Character.isDigit(l.charAt(0)), "a label without the mark: " + l);
  }

  /**
   * The user switching the cloud backup on asks Java for the account. A store
   * saved before Java confirms it waits; once confirmed, the controller asks
   * whether the store is in the cloud and, as it is, sends the changed file.
   * A store saved after that is checked at once and, not being in the cloud,
   * created there. Switching the backup off disconnects the account.
   */
  static void theCloudBackupSendsTheSavedStores() throws Exception {
    ScriptedHost.clearCalls();
    ScriptedCloud.clear();
    check(HostController.setBool(38, true), "cloud backup switched on");
    List<String> asked = new ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) if (c.method.startsWith("requestCloudSync")) asked.add(c.toString());
    equal(List.of("requestCloudSyncAuthorization()"), asked, "Java asked for the account");
    check(HostPlaces.addContact("Casa de la Vall", "Carrer de la Vall", 42.5065, 1.5205), "a contact stored");
    tickUntil(() -> !ScriptedCloud.requests().isEmpty());
    equal(List.of(), ScriptedCloud.requests(), "nothing sent before the account");
    CloudSync.authorizationConfirmationCallback(0);
    check(tickUntil(() -> !ScriptedCloud.requests().isEmpty()), "the stores checked");
    equal(List.of("isContentAvailable(Favourites.lmk)", "isContentAvailable(Home.lmk)", "isContentAvailable(Work.lmk)",
            "isContentAvailable(Car.lmk)", "isContentAvailable(History.lmk)", "isContentAvailable(Alerts.lmk)",
            "isContentAvailable(Contacts.lmk)"),
        ScriptedCloud.requests(), "every store checked, in order");
    // The contacts are in the cloud: their changed file is sent.
    ScriptedCloud.clear();
    CloudSync.contentAvailableCallback("Contacts.lmk", 0);
    check(tickUntil(() -> !ScriptedCloud.requests().isEmpty()), "the contacts sent");
    List<String> sent = ScriptedCloud.requests();
    check(sent.size() == 1 && sent.get(0).startsWith("updateContent(/") && sent.get(0).endsWith("/Contacts.lmk)"),
        "the contacts' file updated: " + sent);
    CloudSync.contentUpdatedCallback("Contacts.lmk", 0);
    // A store saved now is checked at once; not in the cloud, it is created.
    ScriptedCloud.clear();
    check(HostPlaces.addContact("Casa Rull", "Sispony", 42.5330, 1.5160), "a second contact stored");
    equal(List.of("isContentAvailable(Contacts.lmk)"), ScriptedCloud.requests(), "checked at once");
    ScriptedCloud.clear();
    CloudSync.contentAvailableCallback("Contacts.lmk", 1);
    check(tickUntil(() -> !ScriptedCloud.requests().isEmpty()), "the contacts created");
    equal(List.of(sent.get(0).replace("updateContent(", "createContent(")), ScriptedCloud.requests(),
        "the contacts' file created");
    CloudSync.contentCreatedCallback("Contacts.lmk", 0);
    // Switched off: Java disconnects the account.
    ScriptedHost.clearCalls();
    check(HostController.setBool(38, false), "cloud backup switched off");
    asked.clear();
    for (ScriptedHost.Call c : ScriptedHost.calls()) if (c.method.startsWith("requestCloudSync")) asked.add(c.toString());
    equal(List.of("requestCloudSyncDisconnect()"), asked, "Java disconnected the account");
  }

  public static void main(String[] argv) throws Exception {
    String root = System.getProperty("wayline.root");
    String out = System.getProperty("wayline.out");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(800, 480), "an off-screen GL context");
    // Before the engine: the natives give their missing values.
    Native.JNICreateContactInfo();
    Native.JNISetContactInfo();
    equal(0, Native.JNIEngineShowSearchResultOnMap(null, 0), "no engine");
    equal(false, Native.JNIMagneticFieldDetectionIsDesired(), "no engine: no car mode");
    equal(false, Native.JNIShowCarModeGridView(), "no engine: no grid");
    Native.JNISetLogFilePath(new File(out, "engine.log").getPath());
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    ScriptedHost.answer("JNICallback_IsPositionSourceAvailable", true);
    startEngine(root);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    fix();
    test("a directions link plans the route with the navigation control",
        LinkActionTests::aDirectionsLinkPlansTheRouteWithTheNavigationControl);
    test("a directions link to a named place plans the route to the searched place",
        LinkActionTests::aDirectionsLinkToANamedPlacePlansTheRouteToTheSearchedPlace);
    test("a free-text query finds the place over the map", LinkActionTests::aFreeTextQueryFindsThePlaceOverTheMap);
    test("map links show places and adjust the map", LinkActionTests::mapLinksShowPlacesAndAdjustTheMap);
    test("the main map draws the Andorra map into Java's surface",
        LinkActionTests::theMainMapDrawsTheAndorraMapIntoJavasSurface);
    test("a query near a place is searched around that place",
        LinkActionTests::aQueryNearAPlaceIsSearchedAroundThatPlace);
    test("a free-text query without result tells the user", LinkActionTests::aFreeTextQueryWithoutResultTellsTheUser);
    test("location actions go through the location details",
        LinkActionTests::locationActionsGoThroughTheLocationDetails);
    test("a stored contact's address shows the contact", LinkActionTests::aStoredContactsAddressShowsTheContact);
    test("a search result record is shown at the lower middle",
        LinkActionTests::aSearchResultRecordIsShownAtTheLowerMiddle);
    test("a person of the address book is located", LinkActionTests::aPersonOfTheAddressBookIsLocated);
    test("the car mode answers the car holder's question", () -> {
      equal(false, Native.JNIMagneticFieldDetectionIsDesired(), "car mode off");
      equal(false, Native.JNIShowCarModeGridView(), "no car-mode grid");
    });
    test("the cloud backup sends the saved stores", LinkActionTests::theCloudBackupSendsTheSavedStores);
    // Location access withdrawn: the next start asks for it again.
    check(HostController.setBool(41, false), "location access withdrawn");
    check(HostController.setBool(42, false), "the question may be shown");
    check(HostController.setBool(43, false), "no default access at the next start");
    Native.JNIUninitializePlatform();
    ViewCalls.clear();
    startEngine(root);
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    test("a start without location access asks for it and keeps the answer",
        LinkActionTests::aStartWithoutLocationAccessAsksForItAndKeepsTheAnswer);
    Native.JNIUninitializePlatform();
    finish();
  }

  static void aStartWithoutLocationAccessAsksForItAndKeepsTheAnswer() throws Exception {
    String message = HostDialogs.text(783);
    check(tickUntil(() -> dialogWithMessage(message) >= 0), "the location question asked: " + dialogTexts() + " settings "
        + HostController.boolSetting(41) + HostController.boolSetting(42) + HostController.boolSetting(43) + " " + ViewCalls.calls());
    equal(0, HostController.boolSetting(41), "no access before the answer");
    answer(dialogWithMessage(message), 0);
    check(tickUntil(() -> HostController.boolSetting(41) == 1), "the access stored");
  }

  static long dialogWithMessage(String message) {
    List<String> calls = ViewCalls.calls();
    for (int i = calls.size() - 1; i >= 0; --i) {
      if (!calls.get(i).startsWith("createDialog(")) continue;
      long id = Long.parseLong(calls.get(i).replaceAll("^[^(]*\\(([0-9]+).*$", "$1"));
      if (message.equals(GenericDialogData.jniGetMessage(id))) return id;
    }
    return -1;
  }
}
