#!/bin/sh
# database_seeds.sh TEST_PROGRAM CORPUS_FOLDER SEED_FOLDER: runs the record
# database test that writes its corpus (good files of every table kind and
# hand-damaged ones) and copies that corpus into the seed folder.
set -e
"$1" --gtest_filter='Fuzzing.CorpusAndMutationsGiveSuccessOrACleanRefusal' >/dev/null
cp "$2"/* "$3"/
