#!/usr/bin/env bash
# The photo-editing engine: a synthetic photo through the colour statistics,
# a saturation-boosting colour table, the half-size resize and the texture
# mask (PNG files of each); the pop filter on a real photo's luminance
# (before/after sheet); then the Java application's sequence on a real
# photo through libpictorn (allocate, edit list, estimation, the GL preview
# with a look beside the result render and their largest difference, final render,
# edit-list bytes); the astronaut's face stored as a pre-cue and decoded again.
source "$(dirname "$0")/lib/steps.sh"
build="${BUILD_DIR:?BUILD_DIR must name the build folder}"
demo="$build/pictorn/demo/pictorn_demo"
if [ ! -x "$demo" ]; then
  demo_missing "pictorn demo not built ($demo)"
  exit 1
fi
out="$build/demo-output/pictorn"
mkdir -p "$out"
export ANDROID_LOG_FILE="${ANDROID_LOG_FILE:-$out/pictorn-demo.log}"
"$demo" "$out"

photos="$(sed -n 's/^PICTORN_PHOTO_DIR:PATH=//p' "$build/CMakeCache.txt")"
# The pop stage's local-Laplacian filter on the photo's luminance: member,
# time and the before/after sheet.
sheet="$build/pictorn/editing/filters/halide/tests/pictorn_pop_sheet"
if [ -x "$sheet" ] && [ -f "$photos/astronaut.png" ]; then
  "$sheet" "$photos/astronaut.png" "$out" astronaut
  # Smaller copies of a second photo, one per shallower member.
  if [ -x /usr/bin/convert-im6.q16 ] && [ -f "$photos/chelsea.png" ]; then
    for size in 64x48 128x96 256x192 400x300 640x480; do
      /usr/bin/convert-im6.q16 "$photos/chelsea.png" -resize "$size!" "$out/chelsea-$size.png"
      "$sheet" "$out/chelsea-$size.png" "$out" "chelsea-$size"
      rm -f "$out/chelsea-$size.png"
    done
  fi
  # Full-resolution enlargements: 12 MP takes 1_9, 17 MP 2_10 (member, time,
  # peak memory, and a centre crop beside the double-precision filter).
  if [ -x /usr/bin/convert-im6.q16 ]; then
    for size in 4000x3000 5200x3300; do
      /usr/bin/convert-im6.q16 "$photos/astronaut.png" -filter Lanczos -resize "$size!" "$out/astronaut-$size.png"
      "$sheet" "$out/astronaut-$size.png" "$out" "astronaut-$size"
      rm -f "$out/astronaut-$size.png"
    done
  fi
fi
# The estimators on the photo's low-resolution copy, with a face box read
# off the picture by hand for the scripted face finder: automatic values and
# sheets (boxes, crop, vignette centre, straighten line; detail mask; face
# protection).
estimates="$build/pictorn/editing/mobile/tests/pictorn_estimates_sheet"
if [ -x "$estimates" ] && [ -f "$photos/astronaut.png" ]; then
  "$estimates" "$photos/astronaut.png" "$out" astronaut 180 60 300 185
fi
# The face detector with the frontal-face cascade converted from OpenCV's
# data: the stand-in model written as a detector module (with OpenCV's licence
# notice beside it), read back and run on the astronaut photo through the
# detector module, each face (box, confidence, roll) beside OpenCV's; the
# framed photo (OpenCV white, ours black) is faces_astronaut.png; the same for
# the coffee photo (no face: faces_coffee.png) and for a 12-megapixel
# (4000 x 3000) upscale of the astronaut (faces_astronaut_12mp.png).
faces="$build/pictorn/vision/kestrik_legacy/Kernel/vde/tests/vision_detect_face_model"
if [ -x "$faces" ] && [ -f "$photos/astronaut.png" ]; then
  "$faces" write "$out/frontalface_stand_in.vde"
  "$faces" detect "$out/frontalface_stand_in.vde" "$photos/astronaut.png" "$out/faces_astronaut.png"
  "$faces" detect "$out/frontalface_stand_in.vde" "$photos/coffee.png" "$out/faces_coffee.png"
  if command -v convert-im6.q16 >/dev/null; then
    convert-im6.q16 "$photos/astronaut.png" -resize '4000x3000!' "$out/astronaut_12mp.png"
    "$faces" detect "$out/frontalface_stand_in.vde" "$out/astronaut_12mp.png" "$out/faces_astronaut_12mp.png"
    rm -f "$out/astronaut_12mp.png"
  fi
fi
# The photo engine's face detector core over the vision toolkit, the same
# model handed over as a face-finder blob: the faces it reports for the
# astronaut photo, the best one beside OpenCV's; the faces' boxes with their
# confidence (the best one's pose beside it) are toolkit_faces_astronaut.png.
toolkit="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_face_detector_test"
if [ -x "$toolkit" ]; then
  (cd "$out" && "$toolkit" | grep "through the toolkit")
fi
# The astronaut's face stored as a compressed pre-cue (aligned on five landmarks
# read off the picture, block coded with its graph): its size in bytes, and the
# face decoded from the stored bytes (astronaut_face_decoded.png).
storeface="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_store_face"
if [ -x "$storeface" ] && [ -f "$photos/astronaut.png" ]; then
  "$storeface" "$photos/astronaut.png" "$out"
fi
# The multi-face tracker over the same model following the astronaut photo
# moved frame by frame: the track id of the face, where it is, the frame rate;
# the tracked frames with each track's box, eyes and id are tracked_astronaut.png.
tracking="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_vtr_flow_test"
if [ -x "$tracking" ]; then
  (cd "$out" && "$tracking" --gtest_filter='*KeepsTheAstronautsId*' | grep -E "^(frame|tracked)")
fi
# The astronaut's face pose-normalised by the face model: a generic face mesh
# laid onto the landmarks, textured from the photo and rendered level with the
# eyes 40 pixels apart (vtp_pose_normalised_face.png); the same face mesh drawn
# turned as surface, texture and symmetric morph (vtp_face_*.png).
normalise="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_vtp_render_trafo_test"
rendered="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_vtp_renderer_test"
if [ -x "$normalise" ] && [ -x "$rendered" ]; then
  (cd "$out" && PICTORN_PHOTO_CACHE="$photos" "$normalise" --gtest_filter='*PoseNormalisedFace*' >/dev/null \
     && PICTORN_PHOTO_CACHE="$photos" "$rendered" --gtest_filter='*ReproducesItsPhoto*' >/dev/null \
     && echo "pose-normalised face: $out/vtp_pose_normalised_face.png")
fi
# A five-node face topology fitted to the astronaut's eyes, nose and mouth: the
# observations green, the fitted model with the chin it completes red
# (vtp_fitted_topology.png).
fitted="$build/pictorn/vision/kestrik_legacy/Kernel/vpt/tests/vision_toolkit_vtp_topology_test"
if [ -x "$fitted" ]; then
  (cd "$out" && PICTORN_PHOTO_CACHE="$photos" "$fitted" --gtest_filter='*OverTheAstronautFace*' >/dev/null \
     && echo "fitted topology: $out/vtp_fitted_topology.png")
fi
fixtures="$build/pictorn/editing/mobile/tests/fixtures"
LIBGL_ALWAYS_SOFTWARE=1 java -Xcheck:jni -Djava.awt.headless=true -Djava.library.path="$build/lib" \
  -Dpictorn.assets="$build/pictorn_assets" -cp "$build/java/pictorn.jar:$build/java/pictorn-tests.jar" \
  com.zembra.android.apps.vellumcraft.host.EditorDemo "$photos/astronaut.png" "$fixtures/faces_empty.bin" "$out"
# What each picture of the engine's sequence shows.
while IFS='|' read -r name caption; do
  if [ -f "$out/$name" ]; then echo "$caption: $out/$name"; fi
done <<'PICTURES'
flow-input.png|the astronaut photo before its edits, as the application hands it to libpictorn
flow-result.png|the same photo after its edits: the automatic light, colour, pop and vignette values estimated by the engine, rendered at full size
flow-look3-input.png|look 3's comparison: the photo the GL preview and the result render start from
flow-look3-preview.png|look 3 drawn by the GL preview
flow-look3-result.png|look 3 rendered by the result pipeline, beside the preview
flow-look3-difference.png|the largest difference per pixel between look 3's preview and its result, sixteen times brighter
photo.png|the synthetic photo the colour statistics are taken of
saturation.png|the synthetic photo's saturation
saturated.png|the synthetic photo through the colour table of saturation 1.6
half.png|the synthetic photo resized to half its size
structure_mask.png|the texture mask of the synthetic photo (bright on the stripes, dark on the flat sky)
faces_astronaut.png|the faces found in the astronaut photo by the stand-in face model (black) beside OpenCV's detector (white)
faces_coffee.png|the coffee photo through the same face model and OpenCV's detector: no face
faces_astronaut_12mp.png|the faces found in a 12-megapixel upscale of the astronaut photo (ours black, OpenCV's white)
astronaut.png|the estimators on the astronaut's low-resolution copy: face box, crop, vignette centre and straighten line
astronaut-detail.png|the detail mask the pop estimate reads
astronaut-face-protection.png|the face protection the pop stage keeps off the face
toolkit_faces_astronaut.png|the faces the vision toolkit's detector reports for the astronaut photo, each box with its confidence
astronaut_face_decoded.png|the astronaut's face decoded from its stored compressed pre-cue
tracked_astronaut.png|the astronaut photo moved frame by frame under the face tracker: each track's box, eyes and id
vtp_pose_normalised_face.png|the astronaut's face pose-normalised by the face model, level with the eyes 40 pixels apart
vtp_fitted_topology.png|a five-node face topology fitted to the astronaut's eyes, nose and mouth: the observations green, the fitted model red
PICTURES
demo_end
