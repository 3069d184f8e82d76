#!/usr/bin/env bash
# Makes the game's music and sounds with sox into the folder given (scripts/generate --audio
# passes assets/audio/; the outputs are committed and the build never runs this). 22050 Hz mono
# 16-bit WAV keeps the files small and lets the game read each clip's length without an audio
# device.
set -euo pipefail
for t in sox bc; do command -v $t >/dev/null || { echo "audio.sh: needs $t (apt-get install sox bc)" >&2; exit 1; }; done

OUT=${1:?usage: audio.sh OUT_DIR}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
FMT=(-r 22050 -c 1 -b 16)

# note NAME SECONDS VOICE -> one note file (a rest when NAME is "-")
note() {
  local f="$TMP/n$RANDOM$RANDOM.wav"
  if [ "$1" = "-" ]; then
    sox -n "${FMT[@]}" "$f" trim 0 "$2"
  else
    sox -n "${FMT[@]}" "$f" synth "$2" "$3" "%$(semis "$1")" fade q 0.005 "$2" 0.04 vol 0.5
  fi
  echo "$f"
}
# Semitones from A4 for names like C4, F#3, Bb4.
semis() {
  local n=$1 base oct acc=0
  case ${n:0:1} in C) base=-9;; D) base=-7;; E) base=-5;; F) base=-4;; G) base=-2;; A) base=0;; B) base=2;; esac
  case ${n:1:1} in '#') acc=1; oct=${n:2};; b) acc=-1; oct=${n:2};; *) oct=${n:1};; esac
  echo $(( base + acc + (oct - 4) * 12 ))
}
# line OUT BEAT VOICE NOTES... (each note is NAME or NAME:BEATS)
line() {
  local out=$1 beat=$2 voice=$3 files=()
  shift 3
  for n in "$@"; do
    local name=${n%%:*} beats=1
    [[ $n == *:* ]] && beats=${n##*:}
    files+=("$(note "$name" "$(echo "$beat * $beats" | bc -l)" "$voice")")
  done
  sox "${files[@]}" "$out"
}
# tune OUT MELODY_FILE BASS_FILE -> both lines mixed, normalised
tune() {
  sox -m "$2" "$3" "$TMP/mix.wav"
  sox "$TMP/mix.wav" "${FMT[@]}" "$1" norm -3 fade q 0.01 -0 0.01
}

# Menu tune: calm, 8 bars of 4 beats at 120 bpm (16 s would be too long; 8 s loops).
line "$TMP/m1.wav" 0.25 pluck C5 E5 G5 E5 A4 C5 E5 C5 F4 A4 C5 A4 G4 B4 D5 B4 \
  C5 E5 G5 C6 A4 C5 E5 A5 F4 A4 C5 F5 G4 B4 D5:2
line "$TMP/m2.wav" 0.5 sine C3 C3 A2 A2 F2 F2 G2 G2 C3 C3 A2 A2 F2 F2 G2 G2
tune "$OUT/menu_tune.wav" "$TMP/m1.wav" "$TMP/m2.wav"

# Game tune: brisker, minor.
line "$TMP/g1.wav" 0.1875 square A4 - C5 E5 A5 - E5 C5 G4 - B4 D5 G5 - D5 B4 \
  F4 - A4 C5 F5 - C5 A4 E4 - G#4 B4 E5 - B4 G#4 A4 - C5 E5 A5 - E5 C5 G4 - B4 D5 G5 - D5 B4 \
  F4 - A4 C5 F5 - C5 A4 E4 G#4 B4 E5 G#5:4
line "$TMP/g2.wav" 0.375 triangle A2 A2 G2 G2 F2 F2 E2 E2 A2 A2 G2 G2 F2 F2 E2 E2
tune "$OUT/game_tune.wav" "$TMP/g1.wav" "$TMP/g2.wav"

# Crossfire tune: tense, staccato, a ticking bass under a siren-like figure.
line "$TMP/x1.wav" 0.15 square E5 - E5 - G5 - E5 - D5 - - - B4 - - - E5 - E5 - G5 - A5 - G5 - E5 - D5:4 \
  C5 - C5 - E5 - C5 - B4 - - - G4 - - - A4 - B4 - C5 - D5 - E5:2 D5:2 B4:4
line "$TMP/x2.wav" 0.3 square E2 E2 E2 E2 E2 E2 D2 D2 C2 C2 C2 C2 B1 B1 B1 B1
tune "$OUT/crossfire_tune.wav" "$TMP/x1.wav" "$TMP/x2.wav"

# Fog Lifts tune: slow, airy, rising and falling like the lifts.
line "$TMP/f1.wav" 0.4 sine D5 F5 A5 C6 A5 F5 D5:2 C5 E5 G5 Bb5 G5 E5 C5:2 \
  Bb4 D5 F5 A5 F5 D5 Bb4:2 A4 C#5 E5 A5 E5 C#5 A4:2
line "$TMP/f2.wav" 1.6 triangle D3 C3 Bb2 A2
tune "$OUT/foglifts_tune.wav" "$TMP/f1.wav" "$TMP/f2.wav"

# Doorbell tune: a ding-dong over a walking bass, 8 bars at 128 bpm.
line "$TMP/d1.wav" 0.234375 pluck E5 C5:3 - G4 A4 B4 E5 C5:3 - A4 G4 E4 F5 D5:3 - A4 B4 C5 \
  D5 B4:3 - G4 A4 B4 E5 C5:3 - G4 A4 B4 E5 C5:3 - A4 G4 E4 F5 D5:3 - B4 C5 D5 C5:4 - - - -
line "$TMP/d2.wav" 0.46875 triangle C3 E3 G3 E3 A2 C3 E3 C3 D3 F3 A3 F3 G2 B2 D3 B2 \
  C3 E3 G3 E3 A2 C3 E3 C3 D3 F3 G2 B2 C3 G2 C3:2
tune "$OUT/doorbell_tune.wav" "$TMP/d1.wav" "$TMP/d2.wav"

# Sawmill tune: a chugging sawtooth bass under a buzzing figure, 4 bars at 140 bpm.
line "$TMP/s1.wav" 0.2142857 sawtooth D5 - D5 F5 E5 - C5 - D5 - D5 F5 G5 - F5 E5 \
  D5 - A4 - C5 - D5 - F5 E5 D5 C5 A4:4
line "$TMP/s2.wav" 0.4285714 sawtooth D2 D2 D2 D2 Bb1 Bb1 C2 C2 D2 D2 F2 F2 G2 G2 A1 A1
tune "$OUT/sawmill_tune.wav" "$TMP/s1.wav" "$TMP/s2.wav"

# Conveyor tune: a machine's march, a clanking square ostinato over a bass that keeps walking
# one way, 4 bars at 132 bpm.
line "$TMP/c1.wav" 0.2272727 square G4 - G4 Bb4 - G4 C5 - G4 - G4 Bb4 - G4 D5 C5 \
  G4 - G4 Bb4 - G4 C5 - Eb5 - D5 C5 Bb4 - G4:2
line "$TMP/c2.wav" 0.4545454 triangle G2 A2 Bb2 C3 G2 A2 Bb2 D3 Eb2 F2 G2 A2 D2 D2 G2:2
tune "$OUT/conveyor_tune.wav" "$TMP/c1.wav" "$TMP/c2.wav"
# Bounce tune: springy, major, a skipping pluck over an octave-hopping bass, 140 bpm.
line "$TMP/b1.wav" 0.2142857 pluck C5 G5 E5 G5 C6 - G5 E5 D5 A5 F5 A5 D6 - A5 F5 \
  E5 B5 G5 B5 E6 - B5 G5 F5 C6 A5 C6 G5:2 - -
line "$TMP/b2.wav" 0.4285714 triangle C2 C3 D2 D3 E2 E3 F2 G2
tune "$OUT/bounce_tune.wav" "$TMP/b1.wav" "$TMP/b2.wav"

# Magnetic tune: low and watchful, a creeping chromatic figure that keeps coming closer.
line "$TMP/g1m.wav" 0.3 sine E4 F4 E4 - E4 F4 F#4 - E4 F4 G4 F#4 F4 E4 D#4:2 \
  E4 F4 E4 - G4 G#4 A4 - A4 G#4 G4 F#4 F4 E4 E4:2
line "$TMP/g2m.wav" 0.6 square E2 E2 F2 E2 E2 E2 F2 D#2 E2 E2 F2 E2 A1 A1 B1 E2
tune "$OUT/magnetic_tune.wav" "$TMP/g1m.wav" "$TMP/g2m.wav"

# Heartbeat tune: a lub-dub bass under a slow, swelling melody that holds and lets go.
line "$TMP/h1.wav" 0.25 sine A4:4 C5:4 E5:6 - - D5:4 B4:4 G4:6 - - \
  A4:4 C5:4 F5:6 - - E5:4 C5:4 A4:6 - -
line "$TMP/h2.wav" 0.125 triangle A1 - A1:2 - - - - - - - - - - - - A1 - A1:2 - - - - - - - - - - - - \
  G1 - G1:2 - - - - - - - - - - - - G1 - G1:2 - - - - - - - - - - - - \
  F1 - F1:2 - - - - - - - - - - - - F1 - F1:2 - - - - - - - - - - - - \
  E1 - E1:2 - - - - - - - - - - - - E1 - E1:2 - - - - - - - - - - - -
tune "$OUT/heartbeat_tune.wav" "$TMP/h1.wav" "$TMP/h2.wav"

# Elsewhere tune: dreamy arpeggios that jump an octave, as if coming out somewhere else.
line "$TMP/e1.wav" 0.1875 triangle D5 F#5 A5 D6 A4 D5 F#5 A5 B4 D5 G5 B5 G4 B4 D5 G5 \
  E5 G5 B5 E6 B4 E5 G5 B5 C#5 E5 A5 C#6 A4 C#5 E5:5
line "$TMP/e2.wav" 0.75 sine D3 D3 G2 G2 E3 E3 A2 A2
tune "$OUT/elsewhere_tune.wav" "$TMP/e1.wav" "$TMP/e2.wav"

# Flood tune: a dripping, rippling figure over a slow rolling bass, like water finding its level.
line "$TMP/w1f.wav" 0.25 sine E5 B4 G5 B4 F#5 B4 E5 D5 C5 G4 E5 G4 D5 G4 C5 B4 \
  A4 E4 C5 E4 B4 E4 A4 G4 F#4 B3 D#5 B3 F#5 B4 B4:2
line "$TMP/w2f.wav" 1 triangle E2 B2 C3 G2 A2 E2 B2 B2
tune "$OUT/flood_tune.wav" "$TMP/w1f.wav" "$TMP/w2f.wav"

# The Spitter tune: a brassy, lurching riff in 7 over a stomping bass, with a hiss on the off-beat.
line "$TMP/sp1.wav" 0.1666667 sawtooth C5 - Eb5 - C5 G4 - Bb4 - C5 - Eb5 F5 - Gb5 F5 Eb5 - C5:3 - \
  C5 - Eb5 - C5 G4 - Bb4 - Ab4 - G4 F4 - Eb4 F4 G4 - C4:3 -
line "$TMP/sp2.wav" 0.3333333 square C2 C2 G1 C2 Eb2 F2 G1 C2 C2 G1 C2 Ab1 G1 G1
tune "$OUT/spitter_tune.wav" "$TMP/sp1.wav" "$TMP/sp2.wav"
sox -n "${FMT[@]}" "$OUT/spit.wav" synth 0.18 pinknoise highpass 900 synth 0.18 sine amod 30 fade q 0 0.18 0.12 norm -6

# Pause tune: slow and quiet.
line "$TMP/p1.wav" 0.5 sine E5 D5 C5 G4 A4 G4 E4:2
line "$TMP/p2.wav" 1 sine C3 G2 A2 G2
tune "$TMP/pause.wav" "$TMP/p1.wav" "$TMP/p2.wav"
sox "$TMP/pause.wav" "$OUT/pause_tune.wav" vol 0.6

# Sounds.
sox -n "${FMT[@]}" "$OUT/hit.wav" synth 0.12 brownnoise synth 0.12 sine mix 120-60 fade q 0 0.12 0.1 norm -3
sox -n "${FMT[@]}" "$TMP/w1.wav" synth 0.12 square %3 fade q 0 0.12 0.02 vol 0.5
sox -n "${FMT[@]}" "$TMP/w2.wav" synth 0.12 square %7 fade q 0 0.12 0.02 vol 0.5
sox -n "${FMT[@]}" "$TMP/w3.wav" synth 0.4 square %10 fade q 0 0.4 0.2 vol 0.5
sox "$TMP/w1.wav" "$TMP/w2.wav" "$TMP/w3.wav" "$OUT/win.wav" norm -3
sox -n "${FMT[@]}" "$OUT/fail.wav" synth 0.7 sawtooth 330-110 fade q 0 0.7 0.3 norm -4
sox -n "${FMT[@]}" "$OUT/click.wav" synth 0.03 square 1800 fade q 0 0.03 0.02 norm -6
sox -n "${FMT[@]}" "$OUT/goo.wav" synth 0.35 sine 90-240 tremolo 18 80 fade q 0.01 0.35 0.15 norm -4
sox -n "${FMT[@]}" "$OUT/door.wav" synth 0.6 brownnoise lowpass 400 synth 0.6 sine amod 8 fade q 0.05 0.6 0.2 norm -4
sox -n "${FMT[@]}" "$OUT/laser.wav" synth 0.3 sawtooth 1600-300 fade q 0 0.3 0.1 norm -5

du -ch "$OUT"/*.wav | tail -1

# The Eye's tune: a watchful, pulsing boss theme; a sawtooth figure circling a tritone over a
# heartbeat bass, 150 bpm.
line "$TMP/e1.wav" 0.2 sawtooth D5 - A4 D5 G#5 - A5 - F5 - D5 A4 G#4 - A4 - \
  D5 - A4 D5 Bb5 - A5 - G#5 - F5 E5 D5:4 \
  F5 - C5 F5 B5 - C6 - A5 - F5 C5 B4 - C5 - \
  D5 E5 F5 G#5 A5 - G#5 - F5 - D5 - D5:4
line "$TMP/e2.wav" 0.4 square D2 D2 D2 G#1 D2 D2 Bb1 A1 F2 F2 F2 B1 D2 D2 A1 D2
tune "$OUT/eye_tune.wav" "$TMP/e1.wav" "$TMP/e2.wav"
