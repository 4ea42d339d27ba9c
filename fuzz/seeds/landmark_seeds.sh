#!/bin/sh
# landmark_seeds.sh TEST_PROGRAM CORPUS_FOLDER SEED_FOLDER: runs the landmark
# test that writes its corpus (a written store and records in each form)
# and copies that corpus into the seed folder.
set -e
"$1" --gtest_filter='LandmarkFuzzing.*' >/dev/null
cp "$2"/* "$3"/
