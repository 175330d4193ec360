#!/usr/bin/env bash
# The program without a display, then against a real JACK server (the dummy driver: no sound card
# needed): takes of exact length, a second launch handing its file over, a file that cannot be
# played, a clean quit on SIGTERM, then quits in the middle of a take by each way (SIGTERM, the
# close button, SIGINT), a quit whose save fails and one whose save meets a disk that does not
# answer. Every process it starts is stopped by its PID, whatever happens.
# Usage: program-with-jack.sh <program> <x-intern-atoms> <scripts/with-display> <x-close-window>
#        <hang-in-folder library>
set -euo pipefail

program=$(realpath "$1")
atoms=$2
with_display=$3
close_window=$(realpath "$4")
hang_in_folder=$(realpath "$5")

if [ -z "${DISPLAY:-}" ]; then
  exec "$with_display" "$atoms" bash "$0" "$@"
fi

export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroon-jack-XXXXXX")
jackd_pid=""
metro_pid=""
program_pid=""

# Asks a process to end, and kills it when it has not within five seconds.
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  stop_pid "$program_pid"
  stop_pid "$metro_pid"
  stop_pid "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT
# A time-out or an interrupt still runs the clean-up.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*" >&2
  for log in program second missing jackd; do
    [ -f "$work/$log.log" ] && { echo "--- $log.log:" >&2; grep -v -e "^ALSA lib" -e XRun -e "Process error" "$work/$log.log" | tail -40 >&2 || true; }
  done
  exit 1
}

# Polls a condition every 0.1 s for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

write_tone() { # path frames: a 48 kHz stereo 16-bit sine
  python3 - "$1" "$2" <<'PY'
import math, struct, sys, wave
path, frames = sys.argv[1], int(sys.argv[2])
with wave.open(path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(48000)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in (int(8000 * math.sin(i * 0.05)) for i in range(frames))))
PY
}

wav_info() { # path: "<rate> <frames>" from the header and the data actually present (any WAV format)
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, rate, align, frames = 12, 0, 0, -1
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if tag == b"fmt ":
        rate, align = struct.unpack("<I", data[pos + 12:pos + 16])[0], struct.unpack("<H", data[pos + 20:pos + 22])[0]
    elif tag == b"data" and align:
        frames = min(size, len(data) - pos - 8) // align
    pos += 8 + size + (size & 1)
print(rate, frames)
PY
}

sound_ends() { # path: the frame after the last one that is not silent (any PCM WAV format)
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, align, end = 12, 0, 0
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if tag == b"fmt ":
        align = struct.unpack("<H", data[pos + 20:pos + 22])[0]
    elif tag == b"data" and align:
        samples = data[pos + 8:pos + 8 + size].rstrip(b"\0")
        end = (len(samples) + align - 1) // align
    pos += 8 + size + (size & 1)
print(end)
PY
}

export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Without a display: one line saying so, and the exit status 1.
status=0
output=$(env -u DISPLAY "$program" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with $status"
grep -qxF 'Tessaroon: no graphical display could be opened (DISPLAY="").' <<<"$output" ||
  fail "without a display the program said: $output"
export JACK_DEFAULT_SERVER="tessaroon-test-$$" JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t 20 >/dev/null 2>&1 || fail "the JACK server did not start"

# The program's defaults: takes of one bar, each saved when it ends.
settings="$HOME/Documents/Tessaroon/Standalone"
mkdir -p "$settings"
echo '<Tessaroon recBars="1" autoSaveOnEnd="1"/>' >"$settings/DefaultSettings.xml"

mkdir -p "$work/my loops" "$work/elsewhere/sub"
write_tone "$work/my loops/tone.wav" 96000
write_tone "$work/elsewhere/sub/two bars.wav" 192000

(cd "$work" && exec "$program" "my loops/tone.wav") >"$work/program.log" 2>&1 &
program_pid=$!

has_ports() { jack_lsp 2>/dev/null | grep -q '^Tessaroon:in_2$'; }
wait_for 30 has_ports || fail "the program did not register its JACK ports"

# A metronome gives the recorder a signal: the dummy driver's capture is silent.
jack_metro -b 120 -n metro >/dev/null 2>&1 &
metro_pid=$!
metro_port() { jack_lsp 2>/dev/null | grep -m1 '^metro:'; }
wait_for 10 metro_port >/dev/null || fail "the metronome did not start"
for input in in_1 in_2; do
  jack_connect "$(metro_port)" "Tessaroon:$input" >>"$work/jackd.log" 2>&1 || fail "cannot connect the metronome"
done

# Takes: at least two of exactly one bar at 120 BPM and 48 kHz.
full_takes() {
  local count=0 file
  while IFS= read -r -d '' file; do
    [ "$(wav_info "$file")" = "48000 96000" ] && count=$((count + 1))
  done < <(find "$HOME/Documents/Tessaroon/Recordings" -name 'loop*.wav' -print0 2>/dev/null)
  [ "$count" -ge 2 ]
}
wait_for 90 full_takes || fail "no two takes of 96000 frames at 48 kHz: $(find "$HOME/Documents/Tessaroon/Recordings" -name '*.wav' 2>/dev/null | while read -r f; do echo "$f: $(wav_info "$f")"; done)"

# A second launch from another folder hands its relative path over and exits at once.
started=$(date +%s%N)
(cd "$work/elsewhere" && exec timeout 10 "$program" "sub/two bars.wav") >"$work/second.log" 2>&1 ||
  fail "the second launch did not exit with 0"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed_ms" -le 5000 ] || fail "the second launch took $elapsed_ms ms"

clients=$(jack_lsp 2>/dev/null | cut -d: -f1 | sort -u | tr '\n' ' ')
[ "$clients" = "Tessaroon metro system " ] || fail "JACK clients after the second launch: $clients"

player_loop() {
  local file
  while IFS= read -r -d '' file; do
    [ "$(wav_info "$file")" = "48000 192000" ] && return 0
  done < <(find "$work" -path '*player*' -name 'playing.wav' -print0 2>/dev/null)
  return 1
}
wait_for 30 player_loop || fail "the handed-over file did not become the player's loop of 192000 frames"

# A file that does not exist: its message, and the program runs on.
(cd "$work/elsewhere" && exec timeout 10 "$program" "nothing here.wav") >"$work/missing.log" 2>&1 ||
  fail "the launch with a missing file did not exit with 0"
refused() { grep -qF "Tessaroon: Cannot play \"$work/elsewhere/nothing here.wav\": no such file." "$work/program.log"; }
wait_for 10 refused || fail "no message for the missing file"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the missing file"

# SIGTERM: a clean exit within ten seconds that records the JACK set-up and leaves no ports.
kill -TERM "$program_pid"
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 10 ended || fail "the program did not end within 10 s of SIGTERM"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM"

python3 - "$settings/WindowSettings.xml" <<'PY' || fail "WindowSettings.xml lacks the JACK set-up at 48000 Hz"
import sys, xml.etree.ElementTree as ET
device = ET.parse(sys.argv[1]).getroot().find("DEVICESETUP")
sys.exit(0 if device is not None and device.get("deviceType") == "JACK" and float(device.get("audioDeviceRate", 0)) == 48000 else 1)
PY

if jack_lsp 2>/dev/null | grep -q '^Tessaroon:'; then fail "the program's JACK ports are still there"; fi
if grep -qE 'JUCE Assertion failure|Leaked objects detected' "$work/program.log"; then fail "assertions or leaks"; fi

# Quits in the middle of a take: the program starts afresh (a temporary folder of its own) with
# takes of two bars (192000 frames at 120 BPM and 48 kHz) and the attributes given in its defaults,
# and is quit about a second into its first take. The running take is saved whole when "Save on
# stop" or its own "Save" asks for it, and nothing is saved when neither does. Without the
# crossfade, which blends a take's end into the input before it, a take cut by the quit is silent
# from the quit on.
recordings="$HOME/Documents/Tessaroon/Recordings"

first_take_records() { [ -n "$(find "$work/tmp-$run" -path '*/recorder0/recording-1.wav' -size +300k 2>/dev/null)" ]; }

start_quit_run() { # run-name attributes [environment for the program...]
  run=$1
  local attributes=$2
  shift 2
  rm -rf "$recordings"
  mkdir -p "$work/tmp-$run"
  echo "<Tessaroon recBars=\"2\" crossFadeOn=\"0\" $attributes/>" >"$settings/DefaultSettings.xml"
  (cd "$work" && exec env TMPDIR="$work/tmp-$run" "$@" "$program") >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_for 30 has_ports || fail "$run: the program did not register its JACK ports"
  for input in in_1 in_2; do
    jack_connect "$(metro_port)" "Tessaroon:$input" >>"$work/jackd.log" 2>&1 || fail "$run: cannot connect the metronome"
  done
  wait_for 20 first_take_records || fail "$run: the first take did not begin"
}

quit_by() { # way
  case $1 in
    SIGTERM) kill -TERM "$program_pid" ;;
    SIGINT) kill -INT "$program_pid" ;;
    close-button) "$close_window" "$program_pid" || fail "$run: the window could not be closed" ;;
  esac
}

wait_for_exit() { # seconds: sets status
  wait_for "$1" ended || fail "$run: the program did not end within $1 s of the quit"
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
}

saved_takes() { # "<name> <rate> <frames>" per saved take
  find "$recordings" -name '*.wav' 2>/dev/null | sort | while IFS= read -r file; do
    echo "$(basename "$file") $(wav_info "$file")"
  done
}

quit_mid_take() { # way attributes expected-takes
  start_quit_run "$1" "$2"
  local started saved
  started=$(date +%s%N)
  quit_by "$1"
  wait_for_exit 15
  local elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$status" -eq 0 ] || fail "$run: the program ended with $status"
  saved=$(saved_takes)
  [ "$saved" = "$3" ] || fail "$run with $2: saved \"$saved\", expected \"$3\""
  if grep -qE 'JUCE Assertion failure|Leaked objects detected' "$work/program.log"; then fail "$run: assertions or leaks"; fi

  # The take saved was cut by the quit, about a second in: what follows is the silence that completes it.
  local file sound
  file=$(find "$recordings" -name '*.wav' 2>/dev/null | head -1)
  if [ -n "$file" ]; then
    sound=$(sound_ends "$file")
    [ "$sound" -gt 0 ] && [ "$sound" -le 144000 ] || fail "$run: the take's sound ends at frame $sound"
    saved="$saved, sound up to frame $sound"
  fi

  echo "quit by $1 mid-take with ${2:-no save switch}: ${saved:-nothing saved}; ended after $elapsed_ms ms"
}

whole_take="loop000(2)-120.wav 48000 192000"
quit_mid_take SIGTERM 'autoSaveOnStop="1"' "$whole_take"
quit_mid_take close-button 'rec1Save="1"' "$whole_take"
quit_mid_take SIGINT 'autoSaveOnEnd="1"' ""

# A save that fails is on the console, and the exit status says so.
echo "a file" >"$work/not a folder"
start_quit_run failed-save "autoSaveOnStop=\"1\" outputFolder=\"$work/not a folder/takes\""
quit_by SIGTERM
wait_for_exit 15
[ "$status" -eq 1 ] || fail "failed save: the program ended with $status"
grep -q "not saved" "$work/program.log" || fail "failed save: nothing on the console"
echo "quit by SIGTERM with an output folder that cannot be made: ended with 1 after: $(grep "not saved" "$work/program.log")"

# A save that meets a disk that does not answer keeps the program no more than ten seconds: it
# says so, exits with 1, and leaves no JACK ports behind.
start_quit_run hung-disk "autoSaveOnStop=\"1\" outputFolder=\"$work/hung\"" LD_PRELOAD="$hang_in_folder" \
  HANG_IN_FOLDER="$work/hung"
started=$(date +%s%N)
quit_by SIGTERM
wait_for_exit 20
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$status" -eq 1 ] || fail "hung disk: the program ended with $status"
[ "$elapsed_ms" -ge 9000 ] && [ "$elapsed_ms" -le 13000 ] || fail "hung disk: the program took $elapsed_ms ms to end"
grep -qF "Tessaroon: the takes were not saved within 10 s of quitting, as the disk does not answer" "$work/program.log" ||
  fail "hung disk: no message"
if jack_lsp 2>/dev/null | grep -q '^Tessaroon:'; then fail "hung disk: the program's JACK ports are still there"; fi
echo "quit by SIGTERM on a disk that does not answer: ended with 1 after $elapsed_ms ms"

echo "PASS: takes, hand-over, refused file, SIGTERM and quits mid-take with JACK"
