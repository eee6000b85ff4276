#!/usr/bin/env bash
# A private sound server for the tests that listen: start DIR runs one with a 44100 Hz null sink "zorvtest" whose
# monitor the tests record, its socket at DIR/native; stop DIR ends it.
set -euo pipefail
what=$1
dir=$2
case "$what" in
  start)
    rm -rf "$dir"
    mkdir -p "$dir/runtime"
    chmod 700 "$dir/runtime"
    # No D-Bus, no cookie, no autospawn; idle sinks suspend after a second. POSIX
    # shared memory, not memfd: the tests record the monitor from the process that plays, whose second connection
    # memfd blocks do not reach.
    XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir" pulseaudio ${ZORV_SOUND_SERVER_LOG:-} -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --enable-memfd=no --log-target=file:"$dir/server.log" \
      --load="module-null-sink sink_name=zorvtest rate=44100 format=s16le channels=2" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      --load="module-suspend-on-idle timeout=1" >/dev/null 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
      if PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1; then
        # Zeros played at a short latency keep the sink awake, as a desktop's other sounds do; they add nothing to
        # what the tests play. Idle, a null sink buffers 2 s ahead and a stream that joins waits that long.
        PULSE_SERVER="unix:$dir/native" pacat --playback --latency-msec=20 --client-name=keep-awake /dev/zero \
          >/dev/null 2>&1 &
        echo $! >"$dir/keep-awake.pid"
        # Ready once the sink runs and has sounded out the 2 s it buffered while idle.
        for _ in $(seq 50); do
          PULSE_SERVER="unix:$dir/native" pactl list short sinks | grep -q RUNNING && break
          sleep 0.1
        done
        sleep 2.5
        exit 0
      fi
      sleep 0.1
    done
    echo "the sound server did not start:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
  stop)
    for pid in "$dir/keep-awake.pid" "$dir/pid"; do
      if [ -f "$pid" ]; then
        kill "$(cat "$pid")" 2>/dev/null || true
      fi
    done
    ;;
esac
