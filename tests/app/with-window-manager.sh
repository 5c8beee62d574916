#!/usr/bin/env bash
# Runs a command on the current X display under openbox, a window manager that frames windows,
# and tells the command so through CHARART_WINDOW_MANAGER. Fails when openbox does not come up.
set -u

wm=""
stop_wm() {
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    wm=""
}
trap stop_wm EXIT

wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

for attempt in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        wm_ready && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    wm_ready && break
    stop_wm
done
if ! wm_ready; then
    echo "openbox did not take over display $DISPLAY" >&2
    exit 1
fi

CHARART_WINDOW_MANAGER=openbox "$@"
