#!/usr/bin/env bash
# Regenerates call-me-back.flac, the speech sample that `make run` transcribes: the words of
# call-me-back.txt spoken by espeak-ng's Klatt voice (which PocketSphinx understands far better
# than its default voice), as 16 kHz mono 16-bit FLAC with a little silence around it.
# Needs espeak-ng and sox.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -v en-us+klatt -s 145 -w "$work/spoken.wav" \
    "the weather is nice today. can you call me back in ten minutes"
sox -V1 "$work/spoken.wav" -r 16000 -c 1 -b 16 call-me-back.flac gain -n -3 pad 0.3 0.5
