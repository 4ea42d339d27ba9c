#!/usr/bin/env bash
# Runs the wayline tests that exercise threads under ThreadSanitizer, in the
# build folder the thread-sanitizer suites share:
# - the routing engine (worker start, stop, waits and the flags the caller's
#   thread reads), its Trellis search (run on the worker, the cancel flag)
#   and the route-instance table (look-ups from a reporting thread under
#   the caller's lock);
# - the map frame (one content job per visible tile on the platform thread
#   pool, waited for by the frame);
# - the reading buffers (several readers stacking scratch space in a map's
#   shared buffers under its locks) and the map's shared reader decoding link
#   records from several threads;
# - the label collection (one label job per visible tile on the pool, each
#   appending to the label manager's list under its lock);
# - the MP3 player (events of the audio output's own thread posted to the
#   timer thread, players destroyed while an event is delivered);
# - the vanishing-point analysis thread (frames and detector steps handed
#   over by the timer thread through its semaphore and flags, its result read
#   there);
# - the location engine (searches on their worker thread, the cancel,
#   running, error and status words read by the caller, stops and destroys
#   during a search; the route copied for the search along it while the
#   route is changed);
# - the online search reply decoded on one thread while another reads the
#   location engine's results under its lock;
# - the tile disk cache (a writer thread linking second blocks while the map
#   reads and reloads under its lock: one lock order);
# - the map vertex buffers' builder thread (jobs handed over and uploaded
#   through its three semaphores, stop while building, rebuilds after a lost
#   context, the road buffers built on it);
# - the satellite squares (squares stored on a download thread, their
#   completions handed to the ticking thread by a deferred call);
# - the top-level screen controller's cloud events (posted by the host's
#   thread, run on the engine tick).
# - the keyword search (the cancel flag set from another thread while the
#   maps are searched);
# - the service host's route calculations (the route progress written by the
#   routing worker and read by the command server's poll on the tick thread,
#   the worker stopped and waited for before an instance is touched), and
#   the guided and simulated runs over them (a drive along landmarks
#   calculated on the routing worker before its fly-over starts), and the
#   guided NMEA replays (fixes on the tick thread, recomputations from the
#   vehicle's position on the worker).
# - the services manager's asynchronous start (the engine made on the
#   start-up thread while the host ticks; progress and state read by the
#   start-up timer; a release waiting for the start-up thread);
# - the services list (lookups on several threads while the directory's
#   replies arrive and failures drop addresses; the fetch over the pool).
# - the content downloader (header, body and completion on the HTTP worker
#   under the downloader's lock while the ticking thread starts, stops,
#   retries and finishes the download and the download manager reads its
#   state and remaining size);
# - the account login (the reply decoded on the pool's worker under the
#   service's lock, the session taken on the ticking thread when the
#   completion is delivered, cancels waiting for the worker), also over the
#   common settings (an HTTP engine still holding its DNS share when the
#   platform shuts down).
# - the online local search (the reply handed in on the HTTP worker under the
#   search's lock, polled on the tick thread; a cancel waiting for the worker).
# - the traffic manager's requests (the missing-tile set and the routing
#   state written by the downloader's callbacks on the HTTP worker and read
#   by the timer and the routing worker's wait);
# - the Java bridge's log in engine mode (records from four threads).
# - the online map-location search (the reply decoded into the model's result
#   store on the HTTP worker, its end read on the tick thread by the combined
#   search's poll).
# - the common UI's demonstration position source (the log replayed on its
#   thread into the two-fix queue under the source's lock while the tick
#   thread takes fixes and wakes it), alone, feeding the started engine, and
#   as the common UI's own position service guiding a drive.
# - the online overlays' cached marker tiles read on the thread pool while
#   the tick thread asks for them and drops them.
# - the debug view's link look-up (the map reader's buffers taken in the
#   order a resize takes them).
# builds: tsan
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/suite.sh"
# To add a test: name its program below (when it is not there yet) and add a
# run_gtest line (program and gtest filter) or a run_ctest line (CTest name
# pattern) at the end.
suite_build tsan wayline_routing_tests wayline_trellis_tests wayline_periphery_tests wayline_qtmap_tests \
  wayline_searchcommon_tests wayline_labelmgr_tests wayline_sound_tests wayline_augreal_tests wayline_offboard_tests wayline_tile_cache_tests \
  wayline_overlay_tiles_tests wayline_mapres_tests wayline_location_tests wayline_worldmap_tests wayline_navinstructions_tests wayline_jsr293_tests \
  wayline_search_andorra_tests wayline_apiimpl_tests wayline_apiimpl_services_list_tests wayline_traffic_downloader_tests \
  wayline_traffic_details_tests wayline_extras_download_tests wayline_extras_login_tests wayline_extras_login_parameters_tests \
  wayline_local_search_tests wayline_jni_tests wayline_online_locations_tests \
  wayline_commonui_position_tests wayline_commonui_replay_tests wayline_pool_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
suite_runner
# The selections run side by side, at most one per two cores (each holds a
# few threads and the sanitizer's shadow memory); their output is printed in
# the order of the lines below once all have ended.
parallel=$(( $(nproc) / 2 )); [ "$parallel" -lt 1 ] && parallel=1
parallel="${TSAN_PARALLEL:-$parallel}"
runs="$build/wayline-tsan-runs"
rm -rf "$runs"
mkdir -p "$runs"
labels=()
declare -A commands=()
suite_tests_from
# start_selection LABEL COMMAND...: runs the command in the background once a
# slot is free; its output and status go to files named after LABEL.
start_selection() {
  local label="$1"
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  labels+=("$label")
  commands[$label]="$(printf '%q ' "$@")"
  (suite_status=0; "$@"; echo "$suite_status" >"$runs/$label.status") >"$runs/$label.out" 2>&1 &
}
# run_ctest NAME PATTERN: the CTest entries matching PATTERN.
run_ctest() { start_selection "$1" suite_ctest "$1" --timeout 300 -R "$2"; }
# run_gtest NAME PROGRAM FILTER: one test program with a gtest filter.
run_gtest() { start_selection "$1" suite_gtest "$@"; }
# The routing tests, without the long single-threaded search loops (thousands
# of links searched on the caller's thread: minutes under the sanitizer, and
# nothing shared); the other builds run them.
run_gtest routing wayline_routing_tests \
  '-LegTest.SideStreetsAreLeftAfterSevenThousandFiveHundredLinks:LegTest.APedestrianSearchGivesUpAfterFifteenThousandMinorLinks:SearchTest.RoutesOnSeededGridsStayNearTheOptimum:SearchTest.TheSearchLoopAllocatesNothing:SearchOracle.*'
# The Trellis tests, without the walk that fills the whole table (1,200,000
# edges settled on the caller's thread).
run_gtest trellis wayline_trellis_tests '-TrellisSearchTest.AWalkThatFillsTheTableEndsWithCodeSix'
run_gtest route-instances wayline_periphery_tests 'RouteInstances.*'
run_ctest map-frame '^MapFrameTest\.'
run_gtest reading-buffers wayline_searchcommon_tests 'ReadingBuffersTest.*:LinkRecordsTest.ThreadsShareTheMapsReader'
run_gtest label-collection wayline_labelmgr_tests 'LabelMgrPoolTest.*'
run_gtest mp3-player wayline_sound_tests 'Mp3PlayerTest.*'
run_gtest vanishing-point-analysis wayline_augreal_tests 'AnalysisThread.*'
run_gtest online-replies wayline_offboard_tests 'OnlineSearchReplyTest.ResultsReadWhileTheReplyArrivesOnAnotherThread'
run_gtest tile-cache wayline_tile_cache_tests 'TileCacheTest.*'
run_gtest overlay-tiles wayline_overlay_tiles_tests '*'
run_gtest vbo-thread wayline_mapres_tests 'VBOThreadTest.*:LinksVBOTest.RenderLinks*'
run_gtest location-engine wayline_location_tests 'EngineOnTownTest.*:AlongRouteTest.Failures*'
run_gtest satellite-squares wayline_worldmap_tests 'SatSquaresTest.*'
run_ctest service-host-routes '^RouteCalculationTest\.'
run_ctest service-host-online-routes '^OnlineRouteTest\.'
run_gtest traffic-downloader wayline_traffic_downloader_tests 'TrafficDownloaderTest.*:TrafficTranslationsTest.*'
run_gtest traffic-details wayline_traffic_details_tests 'TrafficDetailsTest.*'
run_ctest service-host-traffic '^TrafficMapTest\.'
run_ctest service-host-traffic-routes '^TrafficRouteTest\.'
run_ctest service-host-traffic-requests '^TrafficRequestsTest\.'
# The guided route's traffic pass: the route traffic read on the tick thread
# while the better route is calculated on the routing worker.
run_ctest service-host-route-traffic-pass '^(GuidedTrafficTest|Cases/BetterRouteStartTest|Gains/BetterRouteArmingTest|Answers/RouteListenerTrafficTest|Cases/TrafficPassSkipTest)\.'
run_ctest service-host-route-requests '^RoutingServiceTest\.(ARequest|Cancelling)'
# The link look-up of the debug view: the reader's main and match buffers
# taken in the order a resize takes them (the deadlock detector sees an
# inversion within one thread).
run_ctest service-host-link-debug '^(RoutingServiceTest\.(ALinkIsDescribed|AMapClosedAndOpened)|MapDebugTest\.TheLinkAtTheViewCentre)'
run_ctest service-host-guidance '^GuidanceServiceTest\.(AGuidedRoute|ADriveAlongLandmarksCalculates)'
# The guided replays: fixes taken in on the tick thread while guidance's
# recomputations run on the routing worker (both empty their texts; the
# shared empty text is never written).
run_ctest service-host-guided-replay '^GuidedReplayTest\.'
run_gtest cloud-events wayline_navinstructions_tests 'CloudTest.*'
run_gtest search wayline_search_andorra_tests 'AndorraSearchTest.CancelFromAnotherThread'
run_ctest services-manager-async '^ServicesManagerTest\.(Asynchronous|ReleaseDuring|MissingWorldMap)'
# Search objects: the location engine's worker and the local search's HTTP worker against the tick thread.
run_ctest search-objects '^SearchObjectsTest\.(AFreeText|ACancelled|TheSelectedLocalSearch)'
# Online search objects: the reply streams into the object's model on the HTTP worker.
run_ctest online-search-objects '^OnlineSearchObjectsTest\.(AnOnlineTextSearch|OnlineCountries|TheWorldMapsCities)'
# The connection pool: a request that ends at once reports its host from the
# engine's thread while the pool's caller sets the channel up.
run_gtest pool-host wayline_pool_tests 'PoolTest.ARequestThatEndsAtOnceReportsItsOwnHost'
run_gtest services-list wayline_apiimpl_services_list_tests 'ServicesListTest.LookupsFromThreadsWhileRepliesArrive:ServicesListTest.FetchedFromTheDirectoryOverThePool'
run_gtest content-downloader wayline_extras_download_tests 'DownloaderTest.*'
run_gtest account-login wayline_extras_login_tests 'LoginTest.*'
run_gtest account-login-settings wayline_extras_login_parameters_tests 'LoginParametersTest.*'
run_gtest local-search wayline_local_search_tests 'LocalSearchTest.ReplyRecordsBecomeLandmarks:LocalSearchTest.ASecondStartAndACancel'
run_gtest bridge-log wayline_jni_tests 'BridgeLog.EngineModeRecordsFromManyThreadsReachTheEngineLogWhole'
run_gtest online-locations wayline_online_locations_tests 'OnlineLocationsTest.*'
run_gtest position-replay wayline_commonui_position_tests 'PositionSourceTest.*'
run_ctest position-replay-engine '^GpsLogReplayTest\.'
# The product's position service replaying a drive while guidance takes its
# fixes and the controller's position listener hears them on the tick thread.
run_ctest position-replay-guided '^NavigationRequestsTest\.AReplayedDriveAlongTheRouteIsGuidedAndSpeaksItsTurns$'
wait
for label in "${labels[@]}"; do
  echo "--- $label"
  cat "$runs/$label.out"
  if [ "$(cat "$runs/$label.status" 2>/dev/null)" != 0 ]; then
    # As the default suite does with its failed tests: once more, alone; the
    # output above keeps the first run's report either way.
    echo "$label: did not pass; once more, alone"
    if (suite_status=0; eval "${commands[$label]}"; exit $suite_status); then
      echo "$label: failed once (passed alone)"
    else
      echo "$label: did not pass"
      suite_status=1
    fi
  fi
done
suite_end
