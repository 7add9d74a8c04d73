#!/usr/bin/env bash
# The voice test as a person hears it: the real voice program, on a private
# X server, through a private PulseAudio whose only output is a null sink.
# The sink's monitor is recorded while the button is pressed. With the
# program folder's own mike.acs the recording holds the test sentence, as
# long as espeak-ng takes to say it with the same voice (within 15%); with a
# broken mike.acs the program shows its message box and the recording stays
# silent. Everything started here is ended here, also on failure.
# Usage: voice_heard_test.sh APP_DIR
set -euo pipefail
app=$(realpath "$1")
sentence="This is a Corvane Voice Test. If you can hear this, then Voice ATC should work in Corvane 99. However, some sound cards may not be able to play synthesized text in Flight Simulator."

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

for tool in pulseaudio pactl parec sox soxi espeak-ng Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_voice_heard.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# A sound server of this test's own: its own runtime and configuration
# folders (so it meets no other server, and none of the desktop's settings),
# no D-Bus, no modules but the socket and the null sink. As root it warns
# that it is meant for users and runs all the same.
step "a private PulseAudio with a null sink"
mkdir -m 700 "$scratch/run" "$scratch/home"
socket=$scratch/run/native
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run XDG_CONFIG_HOME=$scratch/home/.config
export PULSE_SERVER=unix:$socket
unset DBUS_SESSION_BUS_ADDRESS PULSE_SINK PULSE_SOURCE
pulseaudio -n --daemonize=no --system=false --use-pid-file=no --disable-shm=yes \
  --exit-idle-time=-1 --log-target=stderr \
  --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
  --load="module-null-sink sink_name=heard rate=22050 channels=1" \
  2>"$scratch/pulseaudio.log" &
pids+=($!)
wait_for 20 pactl info || { cat "$scratch/pulseaudio.log" >&2; fail "PulseAudio did not answer"; }
pactl info | grep -q '^Default Sink: heard$' || fail "the null sink is not the default output"

step "a private X server"
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$scratch/xvfb.log" &
pids+=($!)
exec 3>&-
wait_for 20 test -s "$scratch/display" || { cat "$scratch/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$scratch/display")
unset QT_QPA_PLATFORM

# A program folder of the test's own, so that its mike.acs can change.
folder=$scratch/app
mkdir "$folder"
cp "$app/voice" "$folder/"

# The samples heard on the sink, as a WAV file: mono, 16 bit, 22050 Hz, what
# espeak-ng speaks.
record() {
  parec --device=heard.monitor --format=s16le --rate=22050 --channels=1 \
    --latency-msec=50 --raw >"$1" 2>>"$scratch/parec.log" &
  pids+=($!)
  recorder=$!
}
stop_recording() {
  kill "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
}
as_wav() { sox -q -t raw -e signed -b 16 -c 1 -r 22050 "$1" "$2"; }
# Seconds from the first to the last sound of a WAV file (0 for silence).
sound_length() {
  sox -q "$1" "$1.trimmed.wav" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
  soxi -D "$1.trimmed.wav"
}
peak() { sox "$1" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'; }
# Whether the last $2 seconds of a growing raw recording are silent.
quiet_at_end() {
  local bytes=$(($2 * 22050 * 2))
  [ "$(stat -c %s "$1")" -gt "$bytes" ] || return 1
  tail -c "$bytes" "$1" | sox -q -t raw -e signed -b 16 -c 1 -r 22050 - -n stat 2>&1 |
    awk '/^Maximum amplitude/ { exit !($3 < 0.005) }'
}

# Starts voice from the folder, waits for its window and presses its button
# (at the middle of its design rectangle, 140,59 162x33).
start_and_press() {
  (cd "$scratch" && exec "$folder/voice") >"$scratch/voice.out" 2>"$scratch/voice.err" &
  voice=$!
  pids+=("$voice")
  wait_for 30 xdotool search --onlyvisible --name '^Voice Test$' ||
    { cat "$scratch/voice.err" >&2; fail "no Voice Test window"; }
  window=$(xdotool search --onlyvisible --name '^Voice Test$' | head -n 1)
  xdotool mousemove --window "$window" 221 75 click 1
}
# The window and its message box share the title "Voice Test".
voice_windows_at_least() {
  [ "$(xdotool search --onlyvisible --name '^Voice Test$' | wc -l)" -ge "$1" ]
}
end_voice() {
  kill "$voice" 2>/dev/null || true
  wait "$voice" 2>/dev/null || true
}

step "espeak-ng alone, with the voice of the program folder's mike.acs"
setting() { sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*\\([^[:space:]#]*\\).*/\\1/p" "$app/mike.acs"; }
language=$(setting language) variant=$(setting variant)
rate=$(setting rate) pitch=$(setting pitch) volume=$(setting volume)
echo "language=$language variant=$variant rate=$rate pitch=$pitch volume=$volume"
espeak-ng -v "$language${variant:++$variant}" -s "${rate:-175}" -p "${pitch:-50}" \
  -a "${volume:-100}" -w "$scratch/espeak.wav" "$sentence"
expected=$(sound_length "$scratch/espeak.wav")
echo "espeak-ng speaks the sentence in $expected s"

step "voice with the program folder's mike.acs: the sentence is heard"
cp "$app/mike.acs" "$folder/mike.acs"
record "$scratch/good.raw"
start_and_press
# Until the speech has come and gone, at most twice as long as espeak-ng
# takes plus the start.
deadline=$((SECONDS + 30 + ${expected%.*} * 2))
heard=false
while ((SECONDS < deadline)); do
  sleep 0.5
  kill -0 "$voice" 2>/dev/null || { cat "$scratch/voice.err" >&2; fail "voice ended by itself"; }
  if ! $heard; then
    as_wav "$scratch/good.raw" "$scratch/so-far.wav"
    awk -v p="$(peak "$scratch/so-far.wav")" 'BEGIN { exit !(p >= 0.05) }' && heard=true
  elif quiet_at_end "$scratch/good.raw" 2; then
    break
  fi
done
stop_recording
! voice_windows_at_least 2 ||
  { cat "$scratch/voice.err" >&2; fail "voice showed a message with a good mike.acs"; }
end_voice
$heard || { cat "$scratch/voice.err" >&2; fail "nothing was heard on the sink"; }
as_wav "$scratch/good.raw" "$scratch/good.wav"
length=$(sound_length "$scratch/good.wav")
echo "heard $length s of speech (espeak-ng alone: $expected s)"
awk -v a="$length" -v b="$expected" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.15 * b) }' ||
  fail "the speech heard lasts $length s, espeak-ng's $expected s: more than 15% apart"

step "voice with broken character files: a message, and silence"
cases=(
  "no file|"
  "not key = value|mike"
  "unknown language|language = xx-zz"
  "unknown variant|language = en-us\nvariant = nosuchvariant"
  "rate out of range|language = en-us\nrate = 2000"
)
for case in "${cases[@]}"; do
  name=${case%%|*} content=${case#*|}
  rm -f "$folder/mike.acs"
  [ "$name" = "no file" ] || printf "$content\n" >"$folder/mike.acs"
  record "$scratch/bad.raw"
  start_and_press
  wait_for 20 voice_windows_at_least 2 ||
    { cat "$scratch/voice.err" >&2; fail "$name: no message box"; }
  sleep 2
  stop_recording
  end_voice
  grep -q '^voice: ' "$scratch/voice.err" || fail "$name: no reason on standard error"
  as_wav "$scratch/bad.raw" "$scratch/bad.wav"
  level=$(peak "$scratch/bad.wav")
  echo "$name: $(sed -n 's/^voice: //p' "$scratch/voice.err" | head -n 1); peak $level"
  awk -v p="$level" 'BEGIN { exit !(p < 0.005) }' || fail "$name: sound was heard (peak $level)"
done
echo "PASS"
