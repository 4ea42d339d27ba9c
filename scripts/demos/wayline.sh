#!/usr/bin/env bash
# The navigation engine's platform layer: starts the whole platform, renders a CVG
# vector icon at two sizes into PNG files, draws a text sheet (Latin, Hebrew,
# Arabic, outlined and rotated) from the DejaVu fonts, three two-colour sign
# frames (the boards alone) and a scene of the 32-bit software context, prints
# where they went and reports the memory peak.
source "$(dirname "$0")/lib/steps.sh"
build="${BUILD_DIR:?BUILD_DIR must name the build folder}"
demo="$build/wayline/demo/wayline_demo"
if [ ! -x "$demo" ]; then
  demo_missing "wayline demo not built ($demo)"
  exit 1
fi
out="$build/demo-output/wayline"
mkdir -p "$out"
osmdata="$(sed -n 's/^WAYLINE_OSM_DATA:PATH=//p' "$build/CMakeCache.txt")"
nmeadata="$(sed -n 's/^WAYLINE_NMEA_LOGS:PATH=//p' "$build/CMakeCache.txt")"
demo_shared_data "${osmdata:-no OpenStreetMap folder}" "${nmeadata:-no NMEA folder}"
export ANDROID_LOG_FILE="${ANDROID_LOG_FILE:-$out/wayline-demo.log}"
# Every line printed is kept too: at the end each picture written must be
# named by a line saying what it shows.
find "$out" -name '*.png' -delete
lines="$out/demo-lines.txt"
exec 3>&1
exec > >(tee "$lines" >&3)
tee_pid=$!
"$demo" "$out"

# The guidance icons over the tests' drawn icon set: every junction template
# by day and night, the exits of a table of instructions, a junction's lanes
# by day and night, signpost boards with their texts.
icons="$build/wayline/Src/Engine/Navigation/guidance_icon_tests/wayline_guidance_icon_tests"
if [ -x "$icons" ]; then
  GUIDANCE_ICON_DUMP_DIR="$out/icons" "$icons" \
    --gtest_filter='TurnIconTest.EveryTemplate*:TurnIconTest.TheArrowLeaves*:LaneIconTest.RecommendedLanes*:SignpostIconTest.TextsOfOneLevel*:SignpostIconTest.PanelRows*' >/dev/null
  for f in "$out"/icons/junction_t*_to*_*.png; do
    [ -e "$f" ] || continue
    n="$(basename "$f" .png)"
    to="${n#*_to}"
    to="${to%%_*}"
    case "$n" in *_night) when="night" ;; *) when="day" ;; esac
    roundabout=""
    t="${n#junction_t}"
    t="${t%%_*}"
    [ "$t" -ge 14 ] && roundabout=" round a roundabout"
    exit="into the exit at $to o'clock"
    [ "$to" = 6 ] && [ "$t" -lt 14 ] && exit="back down beside itself (a U-turn)"
    echo "junction icon (template $t, $when): the arrow from the entry at the bottom${roundabout} $exit, side roads grey: $f"
  done
  for f in "$out"/icons/junction_exit_*.png; do
    [ -e "$f" ] || continue
    n="$(basename "$f" .png)"
    to="${n#junction_exit_}"
    to="${to%%_*}"
    how="an ordinary junction"
    case "$n" in *_roundabout*) how="a roundabout driven anticlockwise" ;; esac
    case "$n" in *_roundabout_other_way) how="a roundabout driven clockwise" ;; esac
    if [ "$to" = 6 ]; then
      case "$n" in *_other_way) what="a U-turn to the right" ;; *) what="a U-turn to the left" ;; esac
    else
      what="the exit at $to o'clock"
    fi
    echo "junction icon with arms at 6 and 9 (3 when leaving to 9): $what at $how: $f"
  done
  echo "lanes by day (recommended arrows black): left, straight, straight and right, right and a bus lane between separators: $out/icons/lanes_day.png"
  echo "lanes at night (recommended arrows white): $out/icons/lanes_night.png"
  echo "signpost board, three destinations in one row: $out/icons/signpost_one_row.png"
  echo "signpost board, two destinations on white panels: $out/icons/signpost_panel_rows.png"
  echo "signpost board, a panel row and a plain row: $out/icons/signpost_panel_and_plain_rows.png"
fi
# The lanes of a computed route (the test town's avenue over the road-network
# double) drawn by the same lane icon.
routing="$build/wayline/Src/SearchSys/src/Routing/tests/wayline_routing_tests"
if [ -x "$routing" ]; then
  DEMO_OUTPUT=1 GUIDANCE_ICON_DUMP_DIR="$out/icons" "$routing" \
    --gtest_filter='GoldenRouteTest.TheAvenuesLanesAsTheLaneIconDrawsThem' 2>/dev/null | grep '^avenue lanes picture'
fi

# The map renderer on Mesa's llvmpipe: the primitives sheet (areas, wide-line
# joins, rectangles, textured and turned quads), texts in the nine alignments
# with outlined, turned and Hebrew text and the callout bubbles, the glyph
# atlas, the companion pictures, and a route over a street grid with its
# turn arrow and its progressive animation, its augmented-reality band and
# textured centre line, and a street grid with parks
# and a lake built into map vertex buffers and drawn from them.
sheet="$build/wayline/Src/Engine/Graphics/tests/wayline_graphics_tests"
if [ -x "$sheet" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$sheet" --gtest_filter='DumpTest.*' >/dev/null
  echo "primitives sheet: $out/renderer/primitives_sheet.png"
  echo "text and bubbles: $out/renderer/text_and_bubbles.png, info bubble: $out/renderer/info_bubble.png, glyph atlas: $out/renderer/glyph_atlas.png"
  echo "overlay frame (cursor, compass, speed alarm, watermark): $out/renderer/overlay_frame.png"
  echo "3DS model turned by quaternions (0, 45, 90 degrees, mirrored): $out/renderer/turned_models.png"
  for o in 0 1 2 3; do
    echo "one scene in screen orientation $o (a red bar along the top and a blue one down the left of the screen's first corner, turned with the screen): $out/renderer/orientation_$o.png"
  done
  echo "the texture formats the renderer loads, one 16 x 16 pattern texture of each side by side: $out/renderer/texture_formats.png"
  echo "screenshot file written by the renderer of a frame of the primitives sheet: $out/renderer/screenshot.png"
  echo "the same frame read back with glReadPixels (the file holds the same pixels): $out/renderer/screenshot_readback.png"

  echo "route (driven part, turn arrow): $out/renderer/route.png, animation at 25, 50 and 100 per cent: $out/renderer/route_animation_25.png, route_animation_50.png, route_animation_100.png"
  echo "augmented-reality band (textures behind and ahead, direction markers): $out/renderer/route_ar_band.png, centre line: $out/renderer/route_ar_centre_line.png, fading in: $out/renderer/route_ar_fading.png"
  echo "streets and areas drawn from the map vertex buffers: $out/renderer/map_vbo.png"
  # the route snapshot the application asks for: the route ahead, the
  # driven track and their markers in 16-bit pixels
  mapres="$build/wayline/Src/Engine/MapRes/tests/wayline_mapres_tests"
  if [ -x "$mapres" ]; then
    MAPRES_PICTURE_DIR="$out/renderer" "$mapres" --gtest_filter='RouteSnapshotTest.PictureOfARouteAndItsTrack' >/dev/null
    echo "route snapshot (route ahead, driven track, markers): $out/renderer/route_snapshot.png"
  fi
  # a drawn path, a route label's nine frame pieces and a textured city
  # model in a tilted view, on the GL renderer
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$sheet" --gtest_filter='PeripheryPicturesTest.*' >/dev/null
  echo "drawn path: $out/renderer/drawn_path.png, route label: $out/renderer/route_label.png, city model tilted: $out/renderer/city_model_tilted.png"
  # the information bubble (one row; three rows, one pressed), the
  # street-name chains of a tile with their labels, and a house's walls with
  # the wall texture of the surface renderer
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$sheet" \
    --gtest_filter='BubblePictureTest.*:StreetChainsPictureTest.*:SurfaceTest.AHouse*' >/dev/null
  echo "information bubble: $out/renderer/bubble_1_row.png, $out/renderer/bubble_3_rows.png, $out/renderer/bubble_3_rows_pressed.png, $out/renderer/bubble_3_rows_landscape.png"
  echo "bubble rows' own icon plate: $out/renderer/bubble_icon_plate.png, $out/renderer/bubble_icon_plate_pressed.png"
  echo "street-name chains with their labels: $out/renderer/street_chains.png, house walls: $out/renderer/house_walls.png"
  # the engine's own frames over Andorra la Vella (800 x 480, GL renderer):
  # street level and a lower display level
  frames="$build/wayline/tests/support/wayline_engine_frame_tests"
  if [ -x "$frames" ]; then
    LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$frames" >/dev/null
    echo "Andorra la Vella through the engine's frame (streets, their names along them, the river, forests and built-up areas): $out/renderer/andorra_street_frame.png"
    echo "the valley at a lower display level (main roads, forests, the river, the towns' and villages' names): $out/renderer/andorra_overview_frame.png"
    echo "the world map under the Andorra map at low display levels (lands, the sea where no land lies, the border along the Pyrenees): about 400 km across $out/renderer/andorra_world_frame.png, about 1400 km across $out/renderer/andorra_world_wide_frame.png"
    echo "a map service's screenshots of Andorra la Vella: 800 x 480 $out/renderer/map_service_andorra_800x480.png, turned by 30 degrees and tilted $out/renderer/map_service_andorra_turned.png, re-attached at 480 x 480 with the same place under the cursor $out/renderer/map_service_andorra_480x480.png"
    echo "a map service standing upright (480 x 800) over Andorra la Vella, centred, zoomed and dragged through the service: $out/renderer/map_service_upright_480x800.png, turned by 30 degrees and tilted about the middle $out/renderer/map_service_upright_turned_480x800.png, detached and attached again lying (800 x 480) with the same place under the cursor and the same zoom, heading and tilt $out/renderer/map_service_reattached_800x480.png"
    echo "on-map controls an application draws over its map (a filled red and an outlined blue rectangle, a green texture from a 16-bit bitmap, a centred text): $out/renderer/map_controls.png"
    echo "the same controls with the screen turned a quarter (the map, its names and the controls' text turned onto the surface, the rectangles and the texture where the application put them): $out/renderer/map_controls_turned.png"
    echo "the branding watermark \"Powered by TARSEL\" at the bottom of the map, whole three seconds after it is shown: $out/renderer/map_watermark_255.png, at half strength half a second later: $out/renderer/map_watermark_127.png, gone at four seconds: $out/renderer/map_watermark_0.png"
    echo "the scale bar of a map view whose text is set larger and placed at the bar's right end, over plain land east of the Andorra map: $out/renderer/map_scale_bar_text.png"
    echo "Andorra la Vella in the view's night colours set through its preferences (the built-in night colours: dark land and side streets, yellow main roads; built-up areas, forests and the river keep theirs): $out/renderer/map_night_colours.png"
    echo "stored satellite squares of one colour drawn as textured ground quads over the overview: $out/renderer/andorra_satellite_frame.png"
    echo "the same imagery downloaded: satellite squares of one colour asked of the loopback satellite service that the services list names, stored in the zone files and drawn: $out/renderer/andorra_downloaded_satellite_frame.png"
    echo "a stored traffic closure on a street of Andorra la Vella drawn beside the street in the closure colour: $out/renderer/town_traffic.png"
    echo "the same closure closer in (100 m scale bar): its dark red line beside the minor street it closes, moved to the street's side: $out/renderer/town_traffic_close.png"
    echo "a path an application put on the map service, drawn west to east across Andorra la Vella in the colours it was added with (a magenta fill between yellow borders, 4 pixels wide): $out/renderer/drawn_path_andorra.png"
    echo "traffic served by the loopback traffic service that the services list names: a slow flow in its speed colour and a closure in the closure colour along two streets of Andorra la Vella, each a line a quarter of its street's drawn width (a pixel or two at this scale), and the closure's icon (the green square; every other icon grey) where the label pass placed it: $out/renderer/andorra_served_traffic.png"
    echo "a map overlay's item (a magenta square) drawn over the street frame on the overlay tile where it lies: $out/renderer/andorra_overlay_frame.png"
    echo "Andorra la Vella after animated zooms out to level 60 and back in to level 100: the primary roads shown again and the streets of the tiles read on the way in drawn: $out/renderer/andorra_zoomed_in_frame.png"
  fi
  # online marker overlays: the list fetched from the loopback overlay
  # service, the overlay shown, its init data and tile in view served from
  # the network, then the same tile read back from its cache file
  overlays="$build/wayline/tests/support/wayline_online_overlays_frame_tests"
  if [ -x "$overlays" ]; then
    LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$overlays" --gtest_filter='*Served*' >/dev/null
    echo "online marker overlay served by the loopback overlay service that the services list names: the two markers of the tile in view drawn as their magenta icon at their places over Andorra la Vella (the same tile then read back from its cache file without a transfer): $out/renderer/town_online_overlays.png"
    LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$overlays" --gtest_filter='*Poi*:*Https*' >/dev/null
    echo "the online points-of-interest overlay over the town, fetched over HTTPS and then served from the cache on a second start: its category icon at the marker's place among the map's own points: $out/renderer/town_online_poi_overlay.png"
  fi
  houses="$build/wayline/Src/Engine/Graphics/tests/wayline_buildings_render_tests"
  if [ -x "$houses" ]; then
    LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$houses" >/dev/null
    # (the tests' frames are 64 x 48: shown six times larger, pixel for pixel)
    for f in town_buildings_tilted town_building_edges town_landmark_above scene_landmark_above town_buildings_textured; do
      /usr/bin/convert-im6.q16 "$out/renderer/$f.png" -filter point -resize 600% "$out/renderer/$f.png"
    done
    echo "the test town's two outline buildings seen from the south tilted by 50 degrees, their roofs white on black, lifted above their footprints (a 64 x 48 frame, six times larger): $out/renderer/town_buildings_tilted.png"
    echo "the first house in the edges display variant from above: its roof white over the street corner, black (at 64 x 48, six times larger, its edges are not told apart from the roof): $out/renderer/town_building_edges.png"
    echo "the textured landmark from above: its roof texture, red on the left and blue on the right, on black (64 x 48, six times larger): $out/renderer/town_landmark_above.png"
    echo "the same landmark drawn by the scene's surface renderer, the same red and blue halves (64 x 48, six times larger): $out/renderer/scene_landmark_above.png"
    echo "the town's two houses with the wall texture from their buffers, tilted: orange walls darkening towards the ground (64 x 48, six times larger): $out/renderer/town_buildings_textured.png"
  fi
else
  demo_missing "renderer tests not built ($sheet)"
fi

# The top-level screen controller's instruction layer of one frame on
# llvmpipe, each element the style places as a plate of its own colour, for
# the map, navigation and step-by-step styles.
layer="$build/wayline/Src/Engine/Graphics/NavInstructions/tests/wayline_navinstructions_picture_tests"
if [ -x "$layer" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/layer" "$layer" >/dev/null
  echo "instruction layer (map, navigation, step by step): $out/layer/layer_map.png, $out/layer/layer_navigation.png, $out/layer/layer_step_by_step.png"
else
  demo_missing "instruction layer pictures not built ($layer)"
fi

# The navigation screen's panels through the GL renderer: the guidance
# panel with its bottom boxes (portrait by day, landscape by night), the
# step-by-step card between its neighbours, the route strip of three
# alternatives, a three-row bubble background and the panel fade half way.
panels="$build/wayline/tests/support/commonui_tests/wayline_commonui_layout_picture_tests"
if [ -x "$panels" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/panels" "$panels" >/dev/null
  echo "navigation screen, portrait by day: the guidance panel (turn icon as a plain square, 300 m, the next street) and the bottom boxes (speed 48 km/h beside the limit 50, the arrival time 12:05 PM, the battery): $out/panels/guidance_portrait_day.png"
  echo "navigation screen, landscape by night: the same panel and boxes in the night colours: $out/panels/guidance_landscape_night.png"
  echo "navigation screen, landscape while this map and a second one are in augmented mode: laid out as portrait (the panel in the middle of the top, the speed box and the arrival time at the bottom corners): $out/panels/guidance_landscape_both_maps_augmented.png"
  echo "navigation screen, the step-by-step card between its neighbours: $out/panels/step_card.png"
  echo "navigation screen, the route strip of three alternatives with their time and distance differences: $out/panels/route_strip.png"
  echo "navigation screen, a three-row bubble background: $out/panels/bubble_background.png"
  echo "navigation screen, the panel fading in after a width change: $out/panels/panel_fade.png; half way through a new panel (a longer street name) fading in over the old one: $out/panels/guidance_fade_half.png"
  echo "navigation screen, one panel piece tinted with two colour pairs that share the low bits of their key, each with its own colours (grey above, red below): $out/panels/panel_tint.png"
  echo "navigation screen, a better route offered: its saving \"-5\" in a green-bordered box on the left of the widened arrival box, beside the speed limit 50: $out/panels/guidance_better_route.png"
else
  demo_missing "navigation screen panel pictures not built ($panels)"
fi
panelroute="$build/wayline/tests/support/commonui_tests/wayline_commonui_layout_route_tests"
if [ -x "$panelroute" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/panels" "$panelroute" >/dev/null
  echo "navigation screen over the simulated Andorra route: $out/panels/guidance_andorra_frame.png"
  echo "a simulated drive's frame over the Andorra map: the route ahead of the vehicle in red from its marker east towards Encamp: $out/panels/simulated_drive_andorra.png"
  echo "navigation screen drawn by the screen controller inside the engine's own Andorra frame at the route's start, which lies on a roundabout: the guidance panel with the turn icon (a test plate), the distance to the roundabout's exit and the road it leaves onto ("Avinguda Prat de la Creu"), and the speed and arrival boxes: $out/panels/navscreen_guidance.png"
  echo "the same frame in the step-by-step layout: the card of the instruction ahead, its turn icon, its distance and the road after the roundabout's exit: $out/panels/navscreen_step_card.png"
  echo "navigation screen in the engine's Andorra frame with the junction picture of the turn ahead on the panel (blue route arrow, grey side arm, \"Turn left\", the distance), the speed and arrival boxes and the route strip (time, distance) placed above them: $out/panels/navscreen_junction_guidance.png"
  echo "the Andorra map in the same frame turned by 40 degrees (the route heading north-north-east): $out/panels/navscreen_turned_map.png"
  echo "the same map turned back to north by a tap on the compass (the route heading east-north-east to Encamp): $out/panels/navscreen_north_up.png"
  echo "navigation screen in the engine's Andorra frame on an 800 x 480 screen at night, the car on the roundabout of the route's start: the dark panel at the top (the turn icon, a few metres such as \"10 M\" to the roundabout's exit, the road after it), the bottom boxes (\"6.7 KM\" to the destination, the travel time), the mute icon (brown plate) under the panel on the left, the menu icon (tan plate) centred on the right edge and, in the place of the current street's bar, the demo panel's word \"Demonstration\" fading in on its black plate: $out/panels/navscreen_landscape_night.png"
  echo "the same frame in the status layout: the long status words shrunk in white onto their background (blue plate) along the bottom edge: $out/panels/navscreen_status_text.png"
  echo "the guidance frame with a tapped place's information bubble (\"Cafe Wayline\") on its segmented background: left cap, icon segment with the place icon, middle and right cap in the test icons' plain colours, the action icon on the right and the tail (tan) under it pointing at the place: $out/panels/navscreen_bubble.png"
  echo "navigation screen in the engine's Andorra frame 300 m before a turn: the blue signpost board (\"Encamp Canillo\") in the panel, the orange traffic box with the event icon and \"500 M\", the three-lane icon under the panel: $out/panels/navscreen_signpost_lanes.png"
  echo "navigation screen on an 800 x 480 screen: the current road's shield \"CG2\" in its box between the speed and arrival boxes: $out/panels/navscreen_road_shield.png"
  echo "navigation screen with the map moved 2 km north of the vehicle: the arrow towards the vehicle (a test plate turned almost upright) with its distance \"3.0 KM\" in dark ink: $out/panels/navscreen_direction_arrow.png"
  echo "the step-by-step card on the guided route's own traffic event: its icon, \"Accident\" and \"500 M\", the route's last instruction at the left edge: $out/panels/navscreen_traffic_card.png"
  echo "the step-by-step card on the guided route's second instruction (its turn icon as a test plate, \"45 M\" ahead, \"At the roundabout take the fourth exit onto CG3a, Avinguda ...\" cut to the card), the cards of the first and third instructions peeking in at the screen's edges: $out/panels/navscreen_step_neighbours.png; the same row dragged half the screen to the left, the third instruction's card (\"1.1 KM\", the next roundabout) coming in on the right: $out/panels/navscreen_step_neighbours_dragged.png"
  echo "the layout manager's texture drawing over the Andorra frame: a picture red on its left and blue on its right drawn plain, right to left (mirrored), flipped, both (plain again), and below turned by half a turn and with no turn: $out/panels/navscreen_texture_mirroring.png"
  echo "navigation screen following the vehicle on a single view: the auto-zoom button (a test plate) at the bottom left, over the speed box: $out/panels/navscreen_auto_zoom.png"
  echo "navigation screen in the engine's Andorra frame, portrait by day without a signpost: the junction's lanes as a row of arrows in the panel's top row beside the turn icon, \"300\" and the next street under them, the lane icon under the panel, the route red: $out/panels/navscreen_lanes_row.png; the same on an 800 x 480 screen: $out/panels/navscreen_lanes_row_landscape.png"
  echo "the engine's Andorra frame beside a second map in augmented mode: the panel laid out but not drawn, only the map and the route: $out/panels/navscreen_beside_augmented_view.png"
  echo "the route information screen's strip of an alternative, in comparison with the active route (\"+0 MIN\", \"+85 M\"), drawn by the host at its place over the Andorra frame: $out/panels/navscreen_route_strip_compare.png"
  # The map after each gesture of the touch script, side by side.
  touches=""
  for t in start pan double_tap pinch rotation tilt compass; do
    [ -f "$out/panels/touch_$t.png" ] && touches="$touches $out/panels/touch_$t.png"
  done
  if [ -n "$touches" ] && [ -x /usr/bin/montage-im6.q16 ]; then
    /usr/bin/montage-im6.q16 $touches -tile 7x1 -geometry 240x400+4+4 "$out/panels/touch_sheet.png"
    echo "the Andorra map moved by touches through the screen controller, left to right: the start, a one-finger pan (30 mm up, 10 mm left), a double tap (8 levels nearer), a pinch (the fingers 60 px apart moved 18 mm apart each), a two-finger turn by 60 degrees, a two-finger tilt away from the plan view, and the heading-up compass image (a test plate with a black corner) after a tap on the compass: $out/panels/touch_sheet.png"
  fi
  for t in start pan double_tap pinch rotation tilt compass; do
    [ -f "$out/panels/touch_$t.png" ] && echo "the touch script's picture \"$t\" of the sheet above on its own: $out/panels/touch_$t.png"
  done
  [ -f "$out/panels/touch_compass_start.png" ] &&
    echo "the north-up compass the started engine draws in the layout's compass square, before any touch: $out/panels/touch_compass_start.png"
fi

# Location intake: a real receiver log replayed through the sensor system
# with the track log on; prints the fixes handed on and the NMEA file written.
sensors="$build/wayline/Src/Engine/Gps/wayline_sensor_tests"
if [ -x "$sensors" ]; then
  mkdir -p "$out/intake"
  INTAKE_DEMO_DIR="$out/intake" "$sensors" --gtest_filter='SensorTest.ReplayedDrive*' | grep '^replayed'
else
  demo_missing "sensor tests not built ($sensors)"
fi

# Speech texts: guidance-style texts before and after normalisation (Roman
# numerals, abbreviations, road numbers, ordinals), one IPA word in both
# phonetic alphabets; with espeak-ng the texts are voiced into a WAV file.
speech="$build/wayline/Src/TTS/tests/wayline_tts_tests"
if [ -x "$speech" ]; then
  mkdir -p "$out/speech"
  TTS_DEMO_DIR="$out/speech" "$speech" --gtest_filter='EnglishTest.DemoTexts' | grep -E '^(speech|phonetic)'
else
  demo_missing "speech text tests not built ($speech)"
fi

# The icon sheet: PNG, JPEG, BMP and vector icons of a writable icon file
# and a file icon, each decoded as stored and drawn at 16, 24 and 32 bits.
icons="$build/wayline/Src/Icon/tests/wayline_icon_tests"
if [ -x "$icons" ]; then
  mkdir -p "$out/icons"
  ICON_DUMP_DIR="$out/icons" "$icons" --gtest_filter='IconDrawingTest.IconSheet' >/dev/null
  echo "icon sheet: $out/icons/icon_sheet.png"
else
  demo_missing "icon tests not built ($icons)"
fi

# The following camera: what it sees every three seconds along a scripted
# drive with the automatic zoom glide, the footprints of the same drive from
# above, and the camera's view at three tilts with the horizon where the
# tilt puts it.
camera="$build/wayline/Src/Engine/Camera/tests/wayline_camera_tests"
if [ -x "$camera" ]; then
  "$camera" --gtest_filter='ViewPictures.FollowingCameraDriveStrip:ViewPictures.CameraViewsOfThreeTilts' >/dev/null
  pics="$build/wayline/Src/Engine/Camera/tests/camera_png"
  echo "drive strip: five camera views of the drive (ground squares of 50 units, the car red), the car held at one place while the camera rises and comes down with the speed: $pics/follow_drive_strip.png"
  echo "the drive's footprints from above, one outline every 500 ms (dark = later), the car's positions red: $pics/follow_drive_footprints.png"
  echo "camera view tilted 8 degrees down from 1500 units: ground squares, the level horizon a quarter down, sky above: $pics/horizon_tilt8.png"
  echo "camera view tilted 14 degrees down: the horizon near the top edge, a band of sky above: $pics/horizon_tilt14.png"
  echo "camera view tilted 20 degrees down: ground up to the top edge (the horizon lies just above it): $pics/horizon_tilt20.png"
else
  demo_missing "camera tests not built ($camera)"
fi

# Listening to a spoken instruction: "in 300 metres, turn left" from three
# tone clips of a voice bundle, through the voice prompt, the sound service
# and the MP3 player to the audio output, written as a WAV file; with the
# display text and the speech pieces of the same prompt.
sound="$build/wayline/Src/Sound/tests/wayline_sound_tests"
if [ -x "$sound" ]; then
  mkdir -p "$out/sound"
  rm -f "$out/sound"/*.wav
  SOUND_DEMO_DIR="$out/sound" "$sound" --gtest_filter='Mp3PlayerTest.APromptPlaysThroughTheServiceAndThePlayer' 2>/dev/null |
    grep '^prompt'
else
  demo_missing "sound tests not built ($sound)"
fi

# The online services against the loopback server: goes online, downloads the
# test town's map file, asks for a route and goes offline; prints each
# request (path, owner, fields) and each connection state.
online="$build/wayline/Src/Engine/Utils/tests_online/wayline_online_tests"
if [ -x "$online" ]; then
  ONLINE_DEMO=1 "$online" --gtest_filter='OnlineDemo.*' | grep '^online'
  # The town opened online with no tiles of its own: its tiles downloaded in
  # one transfer, and a full disk; the zone grids (one band per level, blue a
  # region file, green a zone file, grey an empty tile, black none) are
  # written after each download.
  "$online" --gtest_filter='DownloadTilesTest.TheTownsTilesArriveInOneTransfer:DownloadTilesTest.AFullDiskEndsTheTransfer' |
    grep -E '^\[ +(OK|FAILED) +\]'
  online_png="$build/wayline/Src/Engine/Utils/tests_online/online_png"
  [ -f "$online_png/tiles_arrived.png" ] &&
    echo "the town's zone grids after its tiles arrived in one transfer (one band per level; green the zone files written, grey empty tiles, black none): $online_png/tiles_arrived.png"
  [ -f "$online_png/full_disk.png" ] &&
    echo "the same grids after a full disk ended the transfer (nothing written): $online_png/full_disk.png"
else
  demo_missing "online tests not built ($online)"
fi

# The service host: the real engine and its command server, the Andorra
# extract's map installed, a route requested from the navigation service,
# queued, run on the routing worker and polled by the server's 5 ms timer;
# prints its progress, length and time; then an online request sent to the
# loopback server, with its fields as the server got them.
service_host="$build/wayline/tests/support/jsr293_tests/wayline_jsr293_tests"
if [ -x "$service_host" ]; then
  SERVICE_HOST_DEMO=1 "$service_host" --gtest_filter='RouteCalculationTest.AnAndorraRouteRunsOfflineOnTheRoutingWorker' |
    grep '^service host'
  SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='OnlineRouteTest.OffMapWaypointsGoOnlineAtOnceAndTheReplyEndsTheRouteOneMillisecondLater' |
    sed -n '/^online route request fields/,/^\[/p' | grep -v '^\['
  # The map installed as a device gets it: its region file alone, unpacked
  # by the installed maps list into the online folder the map opens from.
  SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='RegionInstallTest.ARegionFileAloneIsUnpackedIntoTheOnlineFolderAndRoutes' | grep '^region install'
else
  demo_missing "service host tests not built ($service_host)"
fi

# A route request through the public routing interface: two landmarks, the
# main route with its alternatives computed together, the result list in
# cost order with lengths and times; then the routes drawn on GL through
# their displayed drawings over the map's streets, the main route on top.
if [ -x "$service_host" ]; then
  SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='RoutingServiceTest.ARequestComputesTheRouteWithItsAlternativesAndTheListHoldsThemByCost' |
    sed -n '/^routing service/,/^\[/p' | grep -v '^\['
fi
# Guidance through the navigation interface: the route guided, a drive
# along it (leaving it for 400 m and coming back) replayed as NMEA fixes
# through the sensor system; the listener's events, then the route's turn
# texts with their spoken prompt ids.
if [ -x "$service_host" ]; then
  SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='GuidedReplayTest.ADriveAlongTheRouteIsMatchedLinkByLinkAndHearsItLeaveAndRejoin' 2>/dev/null |
    grep '^guidance'
fi
# The whole route guided to its destination from the same NMEA replay:
# the listener's events as they came (repeats counted), the route's turn
# texts with their prompt ids, the id lists the voice spoke on the way, and
# the snapshot of the route with the track driven half way.
if [ -x "$service_host" ]; then
  (cd "$build" && SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='GuidedReplayTest.ADriveToTheDestinationArrivesAndSpeaksItsTurns' 2>/dev/null |
    grep '^guided drive' | uniq -c | sed 's/^ *1 /  /')
  if [ -f "$build/route_snapshot_guided.png" ]; then
    echo "the guided route's snapshot half way: the track driven blue, the route ahead red from the car (red square) to the destination (green): $build/route_snapshot_guided.png"
  else
    echo "no route_snapshot_guided.png"
  fi
fi
# Alarms on a guided drive: the favourites placed on the route ahead (a row
# of 24 fills the table of 20) and one beside it; an alarm service of the
# client checks every 800 ms on the host-ticked timer while the NMEA replay
# drives the route. One line per landmark of every report, as it came: the
# fix's time of day, the landmark, its distance (nearest first).
if [ -x "$service_host" ]; then
  alarms="$out/guided_alarms.txt"
  rm -f "$alarms"
  ALARM_DEMO_LOG="$alarms" "$service_host" \
    --gtest_filter='GuidedAlarmTest.AGuidedDriveHearsTheFavouritesAheadOnItsRouteNearestFirst' >/dev/null 2>&1 ||
    echo "guided alarms: the drive failed"
  if [ -s "$alarms" ]; then cat "$alarms"; else echo "guided alarms: none heard"; fi
fi
# Traffic on a route: a closure served by the loopback traffic service
# reaches the displayed route through the traffic manager's pass; its event
# (text, length, delay, distance) and guidance's event ahead link by link.
if [ -x "$service_host" ]; then
  SERVICE_HOST_DEMO=1 "$service_host" \
    --gtest_filter='TrafficRouteTest.AClosureArrivingOnTheRouteBecomesItsEvent' 2>/dev/null |
    grep '^route traffic'
fi
route_picture="$build/wayline/tests/support/jsr293_tests/wayline_jsr293_picture_tests"
if [ -x "$route_picture" ]; then
  (cd "$build" && LIBGL_ALWAYS_SOFTWARE=1 SERVICE_HOST_DEMO=1 "$route_picture" | grep '^route \(request\|labels\) drawn')
  [ -f "$build/route_request_andorra.png" ] &&
    echo "the requested route's drawing over the Andorra streets (grey): the main route red, the alternative blue: $build/route_request_andorra.png"
  [ -f "$build/route_labels_andorra.png" ] &&
    echo "the shown routes' labels placed beside the stretches where the routes differ, without overlaps: $build/route_labels_andorra.png"
  # a computed route in the engine's own frame (GL renderer, 800 x 480),
  # drawn by the scene's route pass over Andorra la Vella
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$route_picture" --gtest_filter='RouteFrameTest.*' >/dev/null
  echo "a route computed through the navigation service in the engine's frame, red over the streets: $out/renderer/andorra_route_frame.png (the same view before the route is shown: $out/renderer/andorra_route_frame_before.png)"
  echo "a route a map view shows through its routes collection, drawn red: $out/renderer/andorra_routes_shown.png; the same view after the route left the collection, streets only: $out/renderer/andorra_routes_removed.png"
  echo "the shown route's drawing after its animation ran to the end, the whole route red: $out/renderer/andorra_route_animation_end.png"
  echo "a speed sign (50) shown through the service at its place on the street frame: $out/renderer/andorra_speed_sign.png"
  echo "the route's instruction shown on the map: its turn arrow drawn over the route (black, edged white) through a roundabout, ending in a white arrowhead that points the way out (10 m scale bar): $out/renderer/andorra_instruction_arrow.png"
  # the stores "Favourites" and "Alerts" shown by a map view: the landmarks'
  # icons and names (an overlapping pair drawn once), the alert circle of
  # 250 m, and taps picking the icons
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$route_picture" --gtest_filter='LandmarkFrameTest.*' >/dev/null
  echo "favourites and alert circles in the engine's frame: $out/renderer/andorra_landmarks_frame.png"
  echo "a point of interest of the online POI overlay highlighted by a map view, its category's icon (a solid square here) where it lies: $out/renderer/andorra_highlighted_marker_frame.png"
  # the map view's debug switch on: every drawn map tile outlined
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$route_picture" --gtest_filter='MapDebugFrameTest.*' >/dev/null
  echo "the map view's debug drawing: the borders of the detailed map tiles in magenta over Andorra la Vella: $out/renderer/andorra_debug_tile_outlines.png"
fi

# The Andorra route over three places from the real navigation service,
# read through the route interface: each instruction's turn text (the test
# root's string resources give "text N" for the text of id N), turn icon id
# and distances; the picture of its segments and instruction points, and
# the picture of a receiver's recorded track and its replay at four times
# speed through the product's position stream.
if [ -x "$route_picture" ]; then
  ROUTE_DEMO=1 LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$route_picture" --gtest_filter='RouteInstructionsPictureTest.*' |
    grep -E '^(route|picture)'
else
  demo_missing "route picture tests not built ($route_picture)"
fi
track_picture="$build/wayline/tests/support/apiimpl_tests/wayline_apiimpl_track_picture_tests"
if [ -x "$track_picture" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/renderer" "$track_picture" | grep '^picture'
else
  demo_missing "track picture test not built ($track_picture)"
fi

# The engine started through libwayline.so's entry point over a written root
# (the Andorra map, the world map, the icon database, the string resources):
# the progress values, the start-up log line and the folder tree; then the
# Andorra route asked from the navigation service of the started engine,
# completed on host ticks.
apiimpl="$build/wayline/tests/support/apiimpl_tests"
if [ -x "$apiimpl/wayline_product_start_tests" ] && [ -x "$apiimpl/wayline_apiimpl_make_root" ]; then
  product_root="$out/product_root"
  rm -rf "$product_root"
  "$apiimpl/wayline_apiimpl_make_root" "$product_root"
  PRODUCT_DEMO=1 WAYLINE_PRODUCT_ROOT="$product_root" "$apiimpl/wayline_product_start_tests" | grep '^product start'
  PRODUCT_DEMO=1 "$apiimpl/wayline_apiimpl_tests" --gtest_filter='ServicesManagerTest.AnAndorraRouteCompletesOnHostTicks' |
    grep '^product start'
else
  demo_missing "product start tests not built ($apiimpl)"
fi

# An engine root of the Java hosts: the product root, the start-up's marker
# files and an icon file of 48-pixel icons (drawn ones, with the ids given).
write_java_root() {
  local root="$1"
  shift
  rm -rf "$root"
  "$apiimpl/wayline_apiimpl_make_root" "$root"
  touch "$root/phone/Data/Res/atm_128.stx" "$root/card/Data/Res/atm_128.stx"
  if [ -x "$jni/wayline_jni_icon_db" ]; then
    rm -f "$root/phone/Data/Res/Icon.db"
    "$jni/wayline_jni_icon_db" "$root/phone/Data/Res/Icon.db" 48 "$@" &&
      cp "$root/phone/Data/Res/Icon.db" "$root/card/Data/Res/Icon.db"
  fi
}
# The engine started by a Java host (OpenJDK under -Xcheck:jni) through the
# natives of libwayline.so over a written Andorra root: the start-up
# callbacks Java received, the first frame drawn into the host's
# off-screen GL surface, the spoken prompts of a drive and the icons.
jni="$build/wayline/tests/support/jni_tests"
if [ -e "$jni/libwayline_testhost.so" ] && [ -e "$build/java/wayline-tests.jar" ] && [ -x "$apiimpl/wayline_apiimpl_make_root" ]; then
  abs="$(cd "$build" && pwd)"
  java_root="$(cd "$out" && pwd)/java_root"
  # Twelve icons Java reads from the shared pixel area (a sheet of them is
  # written beside the frames); the drive Java feeds prints each prompt as
  # Java's speech engine received it.
  # The bridge tests' root is the one their test run writes: the Andorra
  # map with its world map, and a copy of the phone folder without the world
  # map; their receiver log is read from the NMEA folder.
  bridge_root="${java_root}_bridge"
  rm -rf "$bridge_root"
  "$apiimpl/wayline_apiimpl_make_root" "$bridge_root" --andorra-world
  rm -f "$bridge_root/phone/Data/Res/Icon.db"
  "$jni/wayline_jni_icon_db" "$bridge_root/phone/Data/Res/Icon.db" 48 6019 6020 6021 6022
  cp "$bridge_root/phone/Data/Res/Icon.db" "$bridge_root/card/Data/Res/Icon.db"
  touch "$bridge_root/phone/Data/Res/atm_128.stx" "$bridge_root/card/Data/Res/atm_128.stx"
  mkdir -p "$bridge_root/nomap"
  cp -r "$bridge_root/phone" "$bridge_root/nomap/phone"
  rm -f "$bridge_root"/nomap/phone/Data/Res/WWM*.mmd
  LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -XX:+UseSerialGC -XX:-UseDynamicNumberOfCompilerThreads \
    -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
    -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$bridge_root" \
    -Dwayline.out="${java_root%/java_root}/jni" -Dwayline.demo=1 -Dwayline.nmea="$nmeadata" \
    -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
    com.tarsel.terra5.host.BridgeTests 2>/dev/null | grep '^java host\|passed,'
  rm -rf "$bridge_root"
  write_java_root "$java_root"
  # The test list screen opened by the bridge's view factory, as Java's
  # screen dumper read it through the list natives.
  LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
    -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$java_root" \
    -Dwayline.out="${java_root%/java_root}/jni" -Dwayline.demo=1 \
    -Dwayline.golden="$(cd "$(dirname "$0")/../.." && pwd)/wayline/tests/jni/golden/list_screen.txt" \
    -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
    com.tarsel.terra5.host.ListScreenTests 2>/dev/null | grep '^java list screen\|passed,'
  echo "the first 40 rows' pictures as Java received them through the list natives, 8 a line (each row's 48 x 48 gradient beside its 16 x 16 status picture): ${java_root%/java_root}/jni/list-screen-pictures.png"
  # Three links handed to the engine with JNIHandleIntentURI (a destination
  # before the UI is ready, coordinates, a place action) and what each did;
  # the tool bars' icons as Java read them through the tool-bar natives.
  links_root="${java_root}_links"
  write_java_root "$links_root" 22055 22058 22067 22070 22071 22072 22073 22117 22118
  LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
    -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$links_root" \
    -Dwayline.out="${java_root%/java_root}/jni" -Dwayline.demo=1 -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
    com.tarsel.terra5.host.ScreenLinkTests 2>/dev/null | grep '^java link\|passed,'
  rm -rf "$links_root"
  echo "the tool bars' icons as Java read them at 48 x 48 (shortcuts menu and sound, the view mode, route overview start and details): ${java_root%/java_root}/jni/toolbar-icons.png"
  # Links acting on the running application over the Andorra map with its
  # search index: a route planned by the navigation control, coordinates and
  # a place action shown on the main map, a record and a contact located.
  places_root="${java_root}_places"
  rm -rf "$places_root"
  "$apiimpl/wayline_apiimpl_make_root" "$places_root" --keywords
  touch "$places_root/phone/Data/Res/atm_128.stx" "$places_root/card/Data/Res/atm_128.stx"
  LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
    -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$places_root" \
    -Dwayline.out="${java_root%/java_root}/jni" -Dwayline.demo=1 -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
    com.tarsel.terra5.host.LinkActionTests 2>/dev/null | grep '^java link\|^java host frame\|passed,'
  rm -rf "$places_root"
  # The shop on the Java host: Java reports the network, the shop logs in
  # once against the loopback shop (HTTPS), the maps list opened through the
  # launcher is walked from the catalogue and a tap installs Monaco from the
  # content server; then the sign-in with an address.
  if [ -x "$jni/wayline_jni_shop_content" ]; then
    shop_root="${java_root}_shop"
    write_java_root "$shop_root" 22014 22015 22016 22017 22018 22107
    "$jni/wayline_jni_shop_content" "$shop_root"
    src="$(cd "$(dirname "$0")/../.." && pwd)"
    LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -XX:+UseSerialGC -Djava.awt.headless=true \
      -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
      -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$shop_root" \
      -Dwayline.out="${java_root%/java_root}/jni/shop" -Dwayline.demo=1 \
      -Dwayline.server="$src/wayline/tests/support/online_test_server.py" -Dwayline.proto="$src/wayline/tests/Extras" \
      -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
      com.tarsel.terra5.host.ShopTests 2>/dev/null | grep '^java shop\|passed,'
    rm -rf "$shop_root"
    echo "the maps list as Java read it, before and after Monaco was installed: ${java_root%/java_root}/jni/shop/maps-list.png, ${java_root%/java_root}/jni/shop/maps-list-installed.png"
  fi
  # Content pictures on the Java host: the composed download and badge
  # pictures, the store items' state icons and the installed car's preview
  # read from the shared pixel area; the colour-schemes list downloads
  # "Dusk" from the loopback content server and chooses it, and the frames
  # of Andorra la Vella before and after it are written.
  if [ -x "$jni/wayline_jni_content_pictures" ]; then
    pictures_root="${java_root}_pictures"
    rm -rf "$pictures_root"
    "$apiimpl/wayline_apiimpl_make_root" "$pictures_root" --keywords
    touch "$pictures_root/phone/Data/Res/atm_128.stx" "$pictures_root/card/Data/Res/atm_128.stx"
    rm -f "$pictures_root/phone/Data/Res/Icon.db"
    "$jni/wayline_jni_icon_db" "$pictures_root/phone/Data/Res/Icon.db" 48 22014 22015 22016 22017 22018 22107 \
      24046 24047 24048 24052 && cp "$pictures_root/phone/Data/Res/Icon.db" "$pictures_root/card/Data/Res/Icon.db"
    "$jni/wayline_jni_content_pictures" "$pictures_root"
    src="$(cd "$(dirname "$0")/../.." && pwd)"
    LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -XX:+UseSerialGC -Djava.awt.headless=true \
      -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
      -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$pictures_root" \
      -Dwayline.out="${java_root%/java_root}/jni/pictures" -Dwayline.demo=1 \
      -Dwayline.server="$src/wayline/tests/support/online_test_server.py" -Dwayline.proto="$src/wayline/tests/Extras" \
      -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar" \
      com.tarsel.terra5.host.ContentPictureTests 2>/dev/null | grep '^java host\|passed,'
    rm -rf "$pictures_root"
  fi
else
  demo_missing "Java host tests not built ($jni)"
fi

# The Andorra drive through the Java bridge: the fixture writes the root
# (with the guidance screen's icons, as the test's root has them), the
# reference route to Encamp and its drive (drive.nmea); the Java host
# starts the engine, finds Encamp by a map link and by typing it into the
# search screen a link opens (its first result tapped), has the details
# page's drive-to route to it, guides the drive a fix a second and reads
# frames back. Each check's line, a line for each frame saying what it
# shows (from what the drive recorded in events.txt), a contact sheet of
# the five frames of the drive, the spoken texts, the route's instructions
# and what the navigation listener heard during the drive (spoken.txt,
# instructions.txt, events.txt).
e2e="$build/wayline/tests/support/e2e_tests"
if [ -x "$e2e/wayline_e2e_fixture" ] && [ -e "$build/java/wayline-drive.jar" ] && [ -x "$apiimpl/wayline_apiimpl_make_root" ]; then
  abs="$(cd "$build" && pwd)"
  drive_root="$(cd "$out" && pwd)/drive_root"
  drive="$(cd "$out" && pwd)/drive"
  # The car's arrow, the panel's pieces, clock and battery, and the turn
  # icons of the manoeuvres (the list of wayline/tests/e2e/CMakeLists.txt;
  # the car, the flags and the turns drawn as arrows and flags).
  write_java_root "$drive_root" --pictograms 6019 6020 6021 6022 6034 6036 6039 6050 6059 22158 22159 24227 24228 24229 \
    $(seq 24259 24267) $(seq 16003 16045)
  WAYLINE_E2E_ROOT="$drive_root" "$e2e/wayline_e2e_fixture" 2>/dev/null | grep 'reference route'
  # (The VM as the test runs it: the drive feeds its fixes on the wall
  # clock, and a VM of more threads leaves the engine behind on a loaded
  # machine.)
  LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -XX:+UseSerialGC -XX:-UseDynamicNumberOfCompilerThreads \
    -Djava.library.path="$abs/wayline/tests/support/jni_tests" \
    -Dwayline.library="$abs/wayline/Src/Engine/ApiImpl/libwayline.so" -Dwayline.root="$drive_root" \
    -Dwayline.out="$drive" -Dwayline.demo=1 \
    -cp "$abs/java/wayline.jar:$abs/java/wayline-tests.jar:$abs/java/wayline-drive.jar" \
    com.tarsel.terra5.host.AndorraDrive 2>/dev/null |
    grep '^java drive\|^\[ ok \]\|^\[ skip \]\|^\[FAILED\]\|passed,' | grep -v '^java drive frame at fix \|^java drive start frame ('
  rm -rf "$drive_root"
  ev="$drive/events.txt"
  if [ -f "$ev" ]; then
    # A frame's facts from events.txt: the fix it was read back at, the
    # route's samples in the route's colour, and the guidance panel's
    # distance to the turn, next street and current street.
    facts() {
      fix="$(sed -n "s/^frame $1 at fix \([0-9]*\):.*/\1/p" "$ev" | sed -n 1p)"
      route="$(sed -n "s/^frame $1 at fix [0-9]*: route colour at \([0-9]* of [0-9]*\) samples.*/\1/p" "$ev" | sed -n 1p)"
      panel="$(sed -n "s/^$1: instruction layer .*, panel texts //p" "$ev" | sed -n 1p)"
      distance="$(printf '%s' "$panel" | cut -d'|' -f1)"
      next="$(printf '%s' "$panel" | cut -d'|' -f2)"
      current="$(printf '%s' "$panel" | cut -d'|' -f3)"
      # the extract's named streets checked in it (name, samples in a
      # road's colour, samples), what OCR read in the panel's distance box,
      # and the car's fix against the route drawn
      streets="$(sed -n "s/^$1: land .* named streets of the extract in view, checked \[\(.*\)\]$/\1/p" "$ev" | sed -n 1p)"
      ocr="$(grep -o "$1 \[[0-9, ]*\]: \"[^\"]*\" read \"[^\"]*\"" "$ev" | sed 's/.* read "\(.*\)"$/\1/' | sed -n 1p || true)"
      apart="$(sed -n "s/^$1: the car's fix at .*, \([0-9]*\) px from the route drawn.*/\1/p" "$ev" | sed -n 1p)"
      first="$(sed -n "s/^$1: the car's fix at .*, whose first vertex lies \([0-9]*\) m from the fix.*/\1/p" "$ev" | sed -n 1p)"
    }
    label="$(sed -n 's/^start frame: OCR read the label //p' "$ev" | sed -n 1p)"
    off="$(sed -n 's/^fix \([0-9]*\) navigation: off route$/\1/p' "$ev" | sed -n 1p)"
    rerouted="$(sed -n 's/^fix \([0-9]*\): a new route of \([0-9]*\) m$/fix \1, \2 m/p' "$ev" | sed -n 1p)"
    facts drive_start.png
    [ -f "$drive/drive_start.png" ] &&
      echo "the Andorra drive's start frame (800 x 480 as Java's surface got it at the first fix, before the route): the streets round the start in Andorra la Vella with their names, centred on the car; OCR read the label ${label:-(none)}; the extract's streets in a road's colour: ${streets:-?}: $drive/drive_start.png"
    facts drive_route.png
    [ -f "$drive/drive_route.png" ] &&
      echo "the route to Encamp as the user's \"go\" starts guidance (fix ${fix:-?}): the route in its colour at ${route:-?} points along it from the car, the guidance panel fading in at the top (\"$distance\" to the first turn, OCR read \"${ocr:-?}\"), the current street \"$current\" along the bottom; the extract's streets in a road's colour: ${streets:-?}: $drive/drive_route.png"
    facts drive_turn.png
    [ -f "$drive/drive_turn.png" ] &&
      echo "the drive 80 m before the route's first turn (fix ${fix:-?}): the car's red arrow on the route, the panel's blue turn arrow and \"$distance\" to the turn (OCR read \"${ocr:-?}\"), the current street \"$current\", the route in its colour at ${route:-?} points; the extract's streets in a road's colour: ${streets:-?}: $drive/drive_turn.png"
    facts drive_detour.png
    [ -f "$drive/drive_detour.png" ] &&
      echo "the drive on the detour (fix ${fix:-?}, off the route heard at fix ${off:-?}, before the new route came at ${rerouted:-?}): the car on a street ${apart:-?} px away from the first route, still guided and drawn in its colour at ${route:-?} points, \"$distance\" to its next turn (OCR read \"${ocr:-?}\"); the extract's streets in a road's colour: ${streets:-?}: $drive/drive_detour.png"
    facts drive_recalculated.png
    [ -f "$drive/drive_recalculated.png" ] &&
      echo "after the recalculation (fix ${fix:-?}): the new route from the car's place on the detour (its start ${first:-?} m from the car, the car on it) back towards Encamp in its colour at ${route:-?} points, \"$distance\" to its next turn${next:+ into \"$next\"} (OCR read \"${ocr:-?}\"); the extract's streets in a road's colour: ${streets:-?}: $drive/drive_recalculated.png"
    facts drive_arrival.png
    if [ -f "$drive/drive_arrival.png" ]; then
      # (A frame almost all of one colour holds no map: said as it is.)
      plain=""
      if [ -x /usr/bin/convert-im6.q16 ]; then
        top="$(/usr/bin/convert-im6.q16 "$drive/drive_arrival.png" -format %c histogram:info:- | sort -rn | sed -n 1p | cut -d: -f1 | tr -d ' ')"
        [ -n "$top" ] && [ "$top" -gt $((800 * 480 * 97 / 100)) ] && plain=1
      fi
      if [ -n "$plain" ]; then
        echo "at the destination in Encamp (fix ${fix:-?}, the drive's last): the guidance panel gone, but no map drawn: one plain colour over $((top * 100 / (800 * 480))) % of the frame, the scale bar alone on it: $drive/drive_arrival.png"
      else
        echo "at the destination in Encamp (fix ${fix:-?}, the drive's last): the map screen again without the guidance panel, no route left ahead; the extract's streets in a road's colour: ${streets:-?}: $drive/drive_arrival.png"
      fi
    fi
    sheet=""
    for n in start turn detour recalculated arrival; do
      [ -f "$drive/drive_$n.png" ] && sheet="$sheet $drive/drive_$n.png"
    done
    if [ -n "$sheet" ] && [ -x /usr/bin/montage-im6.q16 ]; then
      /usr/bin/montage-im6.q16 $sheet -tile 3x2 -geometry 400x240+4+4 -background '#202020' "$drive/drive_sheet.png"
      echo "the five frames of the Andorra drive on one sheet, left to right and top to bottom: the start, 80 m before the first turn, on the detour, after the recalculation, at the destination: $drive/drive_sheet.png"
    fi
    # The cut-outs OCR read: the start frame's street labels (turned
    # upright) and the panel's distance rows, black on white, three times
    # larger.
    for f in "$drive"/labels/*.png; do
      [ -f "$f" ] || continue
      case "$(basename "$f" .png)" in
        *_label_*) echo "a street label cut out of the start frame by its rectangle for OCR, turned upright and three times larger: $f" ;;
        *) echo "a text row of the panel's distance box cut out for OCR, black on white and three times larger: $f" ;;
      esac
    done
  fi
else
  demo_missing "Andorra drive not built ($e2e)"
fi

# Route calculation over map files: the test writer's town written, opened
# and read by the map's road-network reader; the longest route of the town
# with its leg start and arrival, the search's end line and a picture; the
# same route drawn by the route drawing data (route links from the map's
# records, batched into the outline and fill polylines) over the town.
routes="$build/wayline/Src/SearchSys/src/Routing/tests/wayline_routing_mapfile_tests"
if [ -x "$routes" ]; then
  "$routes" --gtest_filter='MapFileRouteTest.DemoRoute*' | grep '^route \(over\|drawn\)'
else
  demo_missing "map-file route tests not built ($routes)"
fi

# Route alternatives: the new-format search between two corners of a seeded
# street grid, the best route and two alternatives with their lengths and
# times, and the three drawn over the grid.
trellis="$build/wayline/Src/SearchSys/RoutingTrellis/tests/wayline_trellis_tests"
if [ -x "$trellis" ]; then
  "$trellis" --gtest_filter='TrellisLegTest.DemoAlternatives*' | grep '^alternatives'
else
  demo_missing "route alternative tests not built ($trellis)"
fi

# A label frame: 200 labels sorted into the drawing order and placed where
# the collision mask is free, beside two marked roads; the mask as a PNG and
# the sorted list as text.
labels="$build/wayline/Src/Engine/Managers/tests/Labels/wayline_labelmgr_tests"
if [ -x "$labels" ]; then
  "$labels" --gtest_filter='LabelFrame.*' 2>/dev/null | grep '^label frame'
else
  demo_missing "label tests not built ($labels)"
fi

# The label kinds on Mesa's llvmpipe: area and water names inside their
# outlines (the U-shaped lake named in its wider arm), country names at
# style levels 70 and 71, a route's start, via and destination flags, and
# settlements with a junction number and an exit; and the label pass drawn
# by the label manager on the GL renderer (label_preview.png): points of
# interest named beside their icons, plates with badges, road number shields
# of five countries, and the frame's collision mask to their right.
labelpics="$build/wayline/Src/Engine/Graphics/tests/wayline_label_pictures_tests"
if [ -x "$labelpics" ]; then
  mkdir -p "$out/labels"
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/labels" "$labelpics" >/dev/null 2>&1
  for f in "$out"/labels/*.png; do
    case "$(basename "$f" .png)" in
      area_labels) d="area and water names inside their outlines (the U-shaped lake named in its wider arm)" ;;
      country_labels_70) d="country names at style level 70" ;;
      country_labels_71) d="country names at style level 71" ;;
      waypoint_labels) d="a route's start, via and destination flags" ;;
      settlement_labels) d="settlement names with a junction number and an exit" ;;
      label_preview) d="the label manager's pass on the GL renderer: points of interest named beside their icons, numbered plates with badges, road number shields, and the frame's collision mask to their right" ;;
      *) d="a label picture" ;;
    esac
    echo "labels, $d: $f"
  done
else
  demo_missing "label picture tests not built ($labelpics)"
fi

# One combined search around Andorra la Vella (the world map's cities over a
# written world map and a map-locations searchable): its merged list drawn
# row by row through the GL renderer's text.
searchpic="$build/wayline/Src/Engine/Graphics/tests/wayline_search_picture_tests"
if [ -x "$searchpic" ]; then
  mkdir -p "$out/search"
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/search" "$searchpic" 2>/dev/null | grep '^search merge picture' |
    sed 's/(\(.*\) rows)/(the merged results of a search around Andorra la Vella, one row each: searchable, class, name, position; \1 rows)/'
else
  demo_missing "search picture test not built ($searchpic)"
fi

# The installed maps list: the town's region file alone in a temporary maps
# folder; the list writes its map file and prints each installed map (id,
# version, countries, on device).
qtmap="$build/wayline/Src/Engine/QTMap/tests/wayline_qtmap_tests"
if [ -x "$qtmap" ]; then
  MAPS_DEMO_LIST=1 "$qtmap" --gtest_filter='RegionOpenTest.TheTownOpensFromItsRegionFile' 2>/dev/null | grep '^installed map'
else
  demo_missing "map tests not built ($qtmap)"
fi

# Real streets: the Andorra extract written into a map by the
# OpenStreetMap-fed writer (kept under the demo folder), read back through
# the road-network reader and drawn by road class with one-way arrows and
# junction dots.
# The map folder holds the map file, its zone files, the server maps list
# and the region file; the installed maps list finds the map there and its
# location index serves the street names.
osmmaps="$build/wayline/tests/support/wayline_osm_maps_tests"
if [ ! -e "$osmdata/andorra.osm.pbf" ]; then
  echo "OpenStreetMap extracts missing ($osmdata): the Andorra map steps are skipped"
elif [ -x "$osmmaps" ]; then
  mkdir -p "$out/andorra_map"
  OSM_MAP_DEMO_DIR="$out/andorra_map" "$osmmaps" --gtest_filter='OsmMapTest.PictureOfAndorraAsReadBack' |
    grep -E '^andorra (picture|map)'
  "$osmmaps" --gtest_filter='OsmMapTest.TheInstalledMapsListFindsTheMapAndItsLocationIndex' | grep -E '^andorra installed'
  # The recorded drive over the streets, each point joined to its nearest
  # match candidate.
  "$osmmaps" --gtest_filter='OsmMapTest.PictureOfTheDriveMatchedToTheMap' | grep -E '^andorra matching picture'
else
  demo_missing "OpenStreetMap map tests not built ($osmmaps)"
fi
# Typed queries through the offline keyword search on the Andorra map with
# its keyword index: the results' names and the first one's class and
# position, and what SQLite's full-text index finds over the same names.
search="$build/wayline/tests/support/wayline_search_andorra_tests"
if [ -e "$osmdata/andorra.osm.pbf" ] && [ -x "$search" ]; then
  "$search" --gtest_filter='AndorraSearchTest.TypedNames*:AndorraSearchTest.EveryName*:AndorraSearchTest.AHouseNumber*:AndorraSearchTest.AStreetsHouseNumbers:AndorraSearchTest.AStreetsCrossings:AndorraSearchTest.TheCountryList*:AndorraSearchTest.AStreetsAddressPoints:AndorraSearchTest.ASettlementsName*:AndorraSearchTest.AStreetsLabel*' | grep '^andorra search'
fi
# The common UI's search on the engine started through the common UI over
# the Andorra map: the guided walk (country, city, the narrower text answered
# from the loaded list, the street level) and the search screen's rows for
# "meritxell" with their distances.
cuisearch="$build/wayline/tests/support/commonui_tests/wayline_commonui_search_tests"
if [ -e "$osmdata/andorra.osm.pbf" ] && [ -x "$cuisearch" ]; then
  SEARCH_DEMO=1 "$cuisearch" --gtest_filter='CommonUiSearchTest.TheGuidedWalk*:SearchScreenTest.OverTheControllers*' \
    2>/dev/null | grep '^common ui search'
fi
# A chosen place's details: the "meritxell" avenue's location JSON (read by
# jq), the action links its page offers, and the route its drive_to link
# asked for, with its length and time.
details="$build/wayline/tests/support/mvc_tests/wayline_mvc_details_tests"
if [ -e "$osmdata/andorra.osm.pbf" ] && [ -x "$details" ]; then
  DETAILS_DEMO=1 "$details" --gtest_filter='LocationDetailsProductTest.ASearchResult*' 2>/dev/null |
    grep '^location details' | while IFS= read -r line; do
      case "$line" in
        "location details json "*) printf '%s\n' "${line#location details json }" | jq -c '.landmark' |
          sed 's/^/location details json: /' ;;
        *) printf '%s\n' "$line" ;;
      esac
    done
fi
# The online local search against the loopback server: the request line the
# server received and the landmarks of its reply.
localsearch="$build/wayline/Src/Engine/ZembraSearch/wayline_local_search_tests"
if [ -x "$localsearch" ]; then
  "$localsearch" --gtest_filter='LocalSearchTest.TheRequestAsSent:LocalSearchTest.ReplyRecordsBecomeLandmarks' |
    grep '^local search'
fi

# The road's vanishing point: the detector run over the synthetic straight
# road (after learning the mask on the turning one) in every rotation; the
# frames, learnt masks and the collected segments with the found point (red)
# beside the drawn one (blue) are copied here.
augreal="$build/wayline/Src/Engine/Managers/augreal_tests/wayline_augreal_tests"
if [ -x "$augreal" ]; then
  "$augreal" --gtest_filter='VanishingPointScenes.StraightRoadInEveryRotation:VanishingPointScenes.TheLearntMaskRemovesTheStaticPillar' |
    tail -n 1
  mkdir -p "$out/vanishing_point"
  if cp "$(dirname "$augreal")"/augreal_png/{straight_{0,90,180,270}_{frame,mask,found},unmasked_{frame,found}}.png "$out/vanishing_point/" 2>/dev/null; then
    for r in 0 90 180 270; do
      echo "the straight road turned by $r degrees: the camera frame $out/vanishing_point/straight_${r}_frame.png, the learnt mask of the static parts $out/vanishing_point/straight_${r}_mask.png, the collected road edges (green) with the vanishing point found (red) beside the drawn one (blue) $out/vanishing_point/straight_${r}_found.png"
    done
    echo "the same road without a learnt mask: the static pillar's edge is collected too and the point found (red) lands far from the drawn one (blue): the frame $out/vanishing_point/unmasked_frame.png, the edges $out/vanishing_point/unmasked_found.png"
  fi
else
  demo_missing "vanishing-point tests not built ($augreal)"
fi

# Spoken turns: a drive at 50 km/h past a right turn with a left turn just
# behind it and a roundabout; each announcement printed as its words with
# the distance to the turn where it was made.
guidance="$build/wayline/Src/SearchSys/src/Navigation/tests/wayline_navigation_tests"
if [ -x "$guidance" ]; then
  DEMO_OUTPUT=1 "$guidance" --gtest_filter='SpokenTurnsTest.DriveAcrossTown' | grep '^announcement'
  # The guidance engine driven through the town on generated fixes: the
  # first route leaves the other way, guidance recalculates, announces the
  # right turn and the arrival (each prompt in words with its distance),
  # and the picture of the drive with its routes and announcements (each
  # in a box beside the place it was made: its words, the ids beside); then
  # the pictures of the other drives (through a waypoint, a detour, a stop,
  # the long road's recalculation kept beyond its radius, the route event
  # after and before the turn, the turn with dropouts, frozen repeats and a
  # jump).
  DEMO_OUTPUT=1 "$guidance" --gtest_filter='TownDriveTest.DriveThroughTheTurnIsDrawnWithItsAnnouncements' 2>/dev/null |
    grep "^town drive" | sed "s/^town drive picture: /town drive through the turn, the announcements boxed beside their places: /"
  DEMO_OUTPUT=1 "$guidance" --gtest_filter='TownDriveTest.ThroughAWaypointToTheDestination:TownDriveTest.DetourLeavesAndRejoinsTheRoute:TownDriveTest.StopBeforeTheTurn:LongRoadRecalculationTest.*:RouteEventDriveTest.*:DisturbedDriveTest.*' 2>/dev/null |
    grep '^town drive picture' | while read -r _ _ _ f; do
      case "$(basename "$f" .png)" in
        guidance_waypoint_drive) d="through a waypoint to the destination" ;;
        guidance_detour_drive) d="a detour leaving the route and the new route back to it" ;;
        guidance_stop_drive) d="a stop before the turn" ;;
        guidance_turn_dropouts) d="the turn with fixes dropping out" ;;
        guidance_turn_frozen) d="the turn with the same fix repeated (frozen)" ;;
        guidance_turn_dropouts_frozen) d="the turn with dropouts and frozen fixes" ;;
        guidance_turn_jump) d="the turn with the position jumping" ;;
        guidance_long_road_drive) d="the long road, its recalculation kept beyond its radius" ;;
        guidance_event_after_turn_drive) d="a route event 150 m before the destination, after the turn (the event is not drawn, and it changes nothing said)" ;;
        guidance_event_before_turn_drive) d="a route event 330 m before the destination, before the turn: the same picture as the one after the turn, since the event changes nothing drawn or said" ;;
        *) d="a drive" ;;
      esac
      echo "town drive, $d (route orange, fixes green, each announcement boxed beside its place with its words, the ids beside): $f"
    done
else
  demo_missing "guidance tests not built ($guidance)"
fi

# A route of the town flown over on the 950 ms timer with no fix source:
# each announcement guidance makes on the way (prompt ids), the arrival; and
# the vehicle arrow drawn on Mesa (north, east, with accuracy circle and cone).
if [ -x "$sensors" ]; then
  DEMO_OUTPUT=1 "$sensors" --gtest_filter='RouteEndTest.AFlyOverDrivesTheRouteToItsEnd' 2>/dev/null | grep '^fly-over'
fi
arrows="$build/wayline/wayline_navarrow_tests"
if [ -x "$arrows" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 "$arrows" --gtest_filter='ArrowDrawTest.*' >/dev/null 2>&1
  echo "vehicle arrow: $build/wayline/arrow_png/arrow_north.png, arrow_east.png, arrow_circle_cone.png"
else
  demo_missing "arrow tests not built ($arrows)"
fi

# The recorded Andorra drive replayed through guidance with 10 m of noise:
# the picture joins each fix to its place on the street it was matched to
# (green: the street driven, red: another one).
replay="$build/wayline/tests/support/wayline_andorra_replay_tests"
if [ -x "$replay" ]; then
  "$replay" --gtest_filter='AndorraReplayTest.PictureOfTheReplayedDrive:AndorraReplayTest.FixesAreMatchedToTheStreetDriven' |
    grep '^andorra replay'
else
  demo_missing "Andorra replay not built ($replay)"
fi

# The world map: a world of six continents with lakes and borders over the
# sea, the globe shaded as a sphere over its halo, and satellite squares of
# two levels (a coarser one filling a gap), read back from the GL framebuffer.
worldmap="$build/wayline/Src/Engine/MapRes/WorldMap/tests/wayline_worldmap_tests"
if [ -x "$worldmap" ]; then
  mkdir -p "$out/world_map"
  GRAPHICS_DUMP_DIR="$out/world_map" "$worldmap" \
    --gtest_filter='WorldPictureTest.*:WorldSphereTest.APictureOfTheShadedGlobe:SatelliteDrawingTest.*' >/dev/null
  echo "flat world map, 512 x 256: green continents over the blue sea, two lakes, three borders: $out/world_map/world_map_flat.png"
  echo "globe, 256 x 256: oceans, continents, ice caps and a graticule, lit from one side, over a pale halo: $out/world_map/globe.png"
  echo "satellite squares, 384 x 192: fields, a lake, and a coarser forest square standing in for a missing one: $out/world_map/satellite_squares.png"
else
  demo_missing "world map tests not built ($worldmap)"
fi

# The engine started through the common UI's initializer on the Andorra
# root, then without the world map answering yes to both resources
# questions: each start-up event the host hears, at its fake-clock time.
commonui="$build/wayline/tests/support/commonui_tests/wayline_commonui_start_tests"
if [ -x "$commonui" ]; then
  DEMO_OUTPUT=1 "$commonui" --gtest_filter='EngineInitializerTest.StartUpAsTheHostSeesIt' 2>/dev/null |
    grep '^start-up event'
  # The host's connection reports take the started engine online (the
  # services list from the loopback directory, then the online map list)
  # and offline again.
  DEMO_OUTPUT=1 "$commonui" --gtest_filter='OwnedServicesTest.TheHostsConnectionReportsTakeTheEngineOnlineAndOffline' \
    2>/dev/null | grep '^connection report'
else
  demo_missing "common-UI start tests not built ($commonui)"
fi
# The account's notification pages along the replayed Andorra drive through
# a waypoint: opened at once, at the waypoint and on arrival.
cuireplay="$build/wayline/tests/support/commonui_tests/wayline_commonui_replay_tests"
if [ -x "$cuireplay" ]; then
  DEMO_OUTPUT=1 "$cuireplay" --gtest_filter='NavigationRequestsTest.TheAccountsNotificationsOpenAtOnceAtTheWaypointAndOnArrival' \
    2>/dev/null | grep '^notification page'
else
  demo_missing "common-UI replay tests not built ($cuireplay)"
fi

# The screens' icons and decorations in the three bitmap depths, and the
# places of the screens' Favourites and Alerts stores on the engine's
# Andorra frame.
cuiicons="$build/wayline/tests/support/commonui_tests/wayline_commonui_icons_tests"
cuistores="$build/wayline/tests/support/commonui_tests/wayline_commonui_stores_map_tests"
if [ -x "$cuiicons" ] && [ -x "$cuistores" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/panels" "$cuiicons" >/dev/null 2>&1
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/panels" "$cuistores" >/dev/null 2>&1
  echo "the screens' icons in 16-, 24- and 32-bit rows (one row each): a test icon in three sizes, the download bar at 0, 50 and 100 %, the count badges 1, 42 and 999, the warning badge, two voice icons with their language label and a centred icon; the three rows alike (the 16-bit one a little coarser): $out/panels/commonui_icons.png"
  echo "the Favourites (blue squares at Avinguda Meritxell and Carrer Major) and the Alerts store (green square at Escola inside its orange 250 m zone) on the engine's Andorra frame: $out/panels/commonui_stores_map.png"
else
  demo_missing "common-UI icon and store pictures not built ($cuiicons, $cuistores)"
fi

# The map screen's services over the engine's GL frame of the Andorra map:
# the immediate screenshot of Andorra la Vella, and a queued one taken up
# again after a restart from the request file and rendered by the screen
# controller's screenshots helper; the alarms the controller shows with the
# warning sound heard through the common UI's sound player.
mapscreen="$build/wayline/tests/support/commonui_tests/wayline_commonui_map_screen_tests"
alarmsshown="$build/wayline/tests/support/commonui_tests/wayline_commonui_alarm_tests"
if [ -x "$mapscreen" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/panels" "$mapscreen" --gtest_filter='*Screenshot*' >/dev/null 2>&1
  echo "the immediate screenshot of Andorra la Vella (320 x 240, the view as before afterwards): $out/panels/screenshot_andorra_la_vella.png"
  echo "a screenshot taken right after the view jumped from Encamp to Andorra la Vella, before any frame: its own frames read the town's tiles (the roundabout and the main roads): $out/panels/screenshot_after_jump.png"
  echo "the queued screenshot kept in \"Data/Recent/ScreeshotReq.dat\" over a restart and rendered 2 s after the map service came back: $out/panels/screenshot_queued_restart.png"
  echo "a screenshot with the position marker at a receiver's fix: $out/panels/screenshot_position_marker.png, the same without it: $out/panels/screenshot_without_position.png"
else
  demo_missing "map-screen pictures not built ($mapscreen)"
fi
# "gpsdemo.nmea" through Andorra la Vella replayed by the position service of
# the engine started through the common UI: the first fix of a first run
# centres the shown map once (the listener's log lines).
replay="$build/wayline/tests/support/commonui_tests/wayline_commonui_replay_tests"
if [ -x "$replay" ]; then
  # (its log lines on standard error, not in the demo's log file)
  env -u ANDROID_LOG_FILE LIBGL_ALWAYS_SOFTWARE=1 "$replay" --gtest_filter='StartedPositionListenerTest.AFirstRun*' 2>&1 |
    grep -E "CTQ7CommonUiPositionListener::PositionInfoUpdated|StartedPositionListenerTest.*(OK|FAILED)" | head -6
else
  demo_missing "replay tests not built ($replay)"
fi
if [ -x "$alarmsshown" ]; then
  env -u ANDROID_LOG_FILE "$alarmsshown" --gtest_filter='ShownAlarms*' 2>&1 | grep -E "Mp3Player\] Advance\(\): Written|ShownAlarms.*(OK|FAILED)" | tail -4
else
  demo_missing "alarm tests not built ($alarmsshown)"
fi
# The common UI's settings acting on a map view of the Andorra map: day
# colours, then the 3D view at 45 degrees with the buildings; night colours
# and a saved scheme with every colour inverted; the "Settings.ini" the
# store wrote.
cuisettings="$build/wayline/tests/support/commonui_tests/wayline_commonui_settings_handlers_tests"
if [ -x "$cuisettings" ]; then
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/settings" "$cuisettings" \
    --gtest_filter='SettingsHandlersTest.PicturesOfTheViewAsTheSettingsLeaveIt:SettingsHandlersTest.NightColoursAndASavedSchemeRedrawTheMap' >/dev/null 2>&1
  echo "the settings' view by day: Andorra la Vella from above in day colours (pale green land, the orange main roads, \"Avinguda d'Enclar\", a 400 m scale bar): $out/settings/settings_day.png"
  echo "the settings' 3D view at 45 degrees with the buildings: the same town tilted, its streets converging towards the top and the scale bar at 600 m: $out/settings/settings_3d45.png"
  echo "the settings' night colours: the same town on dark slate land, the main roads yellow, the smaller ones pale grey: $out/settings/settings_night.png"
  echo "a saved colour scheme with every colour inverted, loaded by name: the land near black-purple, the main roads blue: $out/settings/settings_inverted_scheme.png"
  echo "the \"Settings.ini\" the settings store wrote:"
  tr -d '\r' < "$out/settings/Settings.ini"
else
  demo_missing "common-UI settings pictures not built ($cuisettings)"
fi
# The route information screen over the Andorra route from Andorra la Vella
# to Canillo as the recording view reads its three tabs: the summary (title,
# then the instructions), the instructions with their distances, and the
# traffic events put on the route, nearest first.
routes="$build/wayline/tests/support/mvc_tests/wayline_mvc_routes_tests"
if [ -x "$routes" ]; then
  # (Each case in its own process, as the tests run.)
  for tab in TheSummaryTab TheInstructionsTab TheTrafficTab; do
    ROUTE_TABS_DEMO=1 "$routes" --gtest_filter="RouteScreensTest.$tab*" 2>/dev/null | grep '^route information '
  done
else
  demo_missing "route screens' tests not built ($routes)"
fi

# The search screen on the engine started through the common UI over the
# written Andorra map: "meritxell" typed, its rows with their distances from
# Andorra la Vella; then the address form's guided walk from the country to
# a house number.
menus="$build/wayline/tests/support/mvc_tests/wayline_mvc_menu_tests"
if [ -x "$menus" ]; then
  SEARCH_DEMO=1 "$menus" --gtest_filter='SearchControllerTest.Typing*' 2>/dev/null |
    grep '^common ui search screen 14'
else
  demo_missing "menu screens' tests not built ($menus)"
fi
address="$build/wayline/tests/support/mvc_tests/wayline_mvc_address_tests"
if [ -x "$address" ]; then
  "$address" --gtest_filter='AddressSearchTest.TheFormWalksFromTheCountryToAHouseNumberAndShowsIt' 2>/dev/null |
    grep '^address form:'
else
  demo_missing "address form tests not built ($address)"
fi

# An alert saved on a place near Canillo with the screen controller as its
# host: the area handed to its alerts listeners, and the host's reports of
# entering and leaving it: the status-bar texts and the spoken notices.
alertstests="$build/wayline/tests/support/mvc_tests/wayline_mvc_alerts_tests"
if [ -x "$alertstests" ]; then
  ALERTS_DEMO=1 "$alertstests" --gtest_filter='AlertsTest.TheScreenControllerKeeps*' 2>/dev/null | grep '^alert '
else
  demo_missing "alerts tests not built ($alertstests)"
fi

# A voices list on the engine started through the common UI, read as the
# Java list reads it (row, status icon, tap kind, state), then the voice's
# download from the loopback content server: its progress as the host and
# the row hear it, and the voice setting it selects.
lists="$build/wayline/tests/support/mvc_tests/wayline_mvc_extras_tests"
if [ -x "$lists" ]; then
  LIST_DEMO=1 "$lists" --gtest_filter='ExtrasDownloadsTest.AVoiceIsDownloadedFromItsRowAndSelected' 2>/dev/null |
    grep '^voices list'
else
  demo_missing "list screens' tests not built ($lists)"
fi

# The shop through the public interface on the product start: sign-in at
# the loopback shop, the maps catalogue, the Monaco map downloaded from the
# content server and routed on, then removed again: the installed maps list
# before and after.
shopproduct="$build/wayline/tests/support/apiimpl_tests/wayline_extras_product_tests"
if [ -x "$shopproduct" ]; then
  SHOP_DEMO=1 "$shopproduct" --gtest_filter='ShopProductTest.TheApplicationShopsThroughThePublicInterface' 2>/dev/null |
    grep '^shop:'
else
  demo_missing "shop product tests not built ($shopproduct)"
fi

# The map bought from the loopback shop drawn by the product's GL renderer:
# a car route across Monaco, and Monaco downloaded through the common UI's
# maps catalogue.
shoppictures="$build/wayline/tests/support/apiimpl_tests/wayline_extras_picture_tests"
if [ -x "$shoppictures" ]; then
  mkdir -p "$out/shop"
  LIBGL_ALWAYS_SOFTWARE=1 GRAPHICS_DUMP_DIR="$out/shop" "$shoppictures" >/dev/null 2>&1
  echo "a car route from Fontvieille to Monte Carlo on the Monaco map bought from the shop: $out/shop/shop_route_monaco.png"
  echo "the Monaco map downloaded through the common UI's maps catalogue, drawn where only land was before: $out/shop/catalogue_download.png"
else
  demo_missing "shop picture tests not built ($shoppictures)"
fi

# Each picture written above is named by a line of this demonstration.
exec >&3
wait "$tee_pid" 2>/dev/null || true
unnamed=0
while IFS= read -r picture; do
  if ! grep -qF "$(basename "$picture")" "$lines"; then
    echo "picture written without a line saying what it shows: $picture"
    unnamed=1
  fi
done < <(find "$out" -name '*.png' | sort)
demo_end || exit 1
exit $unnamed
