#!/bin/sh
# tts_seeds.sh TTS_FILES_PY SEED_FOLDER: abbreviation and phonetic files,
# plain and compressed (one stream without its closing block), written by
# the tests' file writer.
set -e
writer="$1"
out="$2"
tmp="$out/.desc"
mkdir -p "$tmp"
cat > "$tmp/ast.json" <<'J'
{"kind": "ast", "compressed": 0, "tables": [{"names": ["eng-GBR", "eng-ZZZ"], "records": [["St", "Street", "#"]]},
 {"names": ["COUNTRY-GBR"], "records": [["Rd", "Road"]]}]}
J
sed 's/"compressed": 0/"compressed": 1/' "$tmp/ast.json" > "$tmp/astz.json"
cat > "$tmp/pst.json" <<'J'
{"kind": "pst", "compressed": 1, "alphabet": 2, "tables": [{"names": ["eng-GBR"], "records": [["a", "a"], ["b", "b"]],
 "end_mark": true}, {"names": ["SUP_DIA"], "records": [["c", "c"]]}]}
J
cat > "$tmp/pstcut.json" <<'J'
{"kind": "pst", "compressed": 1, "alphabet": 2, "tables": [{"names": ["eng-GBR"], "records": [["a", "a"], ["b", "b"]],
 "end_mark": true, "stream_cut": 2}]}
J
for n in ast astz pst pstcut; do /usr/bin/python3 "$writer" "$tmp/$n.json" "$out/$n"; done
rm -rf "$tmp"
