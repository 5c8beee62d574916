#!/usr/bin/env bash
# Drives the real charart on the current X display with real X events, as a user would: waits for
# its window, clicks 转换 and 生成图片, reads the art box back through the clipboard and compares
# the box with charart-cli's art and the picture with charart-cli's, pixel for pixel.
#   window-end-to-end.sh CHARART CHARART_CLI WORK_DIRECTORY
# The window's picture, the tool's and screenshots stay in WORK_DIRECTORY.
set -euo pipefail

charart=$1
cli=$2
work=$3
title='青柚工坊文本转字符画'

rm -rf "$work"
mkdir -p "$work"
# The window writes its picture beside the program, so the program runs from the work directory.
cp "$charart" "$work/charart"

app=""
stop_app() {
    if [[ -n "$app" ]] && kill -0 "$app" 2>/dev/null; then
        kill "$app" 2>/dev/null
        wait "$app" 2>/dev/null || true
    fi
}
trap stop_app EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    echo "screen at the failure: $work/failure.png; the window's output: $work/charart.log" >&2
    exit 1
}

# Polls a command until it succeeds, for up to the given number of seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# True once the program has ended (a child that has ended stays a zombie until it is waited for).
ended() {
    local state
    state=$(ps -o stat= -p "$app" 2>/dev/null) || return 0
    [[ "$state" == Z* ]]
}

# Real clicks at a point of the window's client area, which is where the controls' geometry is.
click_at() {
    xdotool mousemove --sync --window "$window" "$1" "$2" click 1
}

# The art box's text, selected and copied with the keyboard, as the clipboard hands it out.
copy_art_box() {
    click_at 300 150
    xdotool key --clearmodifiers ctrl+a ctrl+c
    timeout 10 xclip -selection clipboard -o 2>/dev/null
}

box_holds() {
    local expected=$1
    local actual
    actual=$(copy_art_box) || return 1
    [[ "$actual" == "$expected" ]]
}

# True when two PNG files hold the same pixels, transparency included: same size, and the same
# bytes when both are spelled out as 8-bit RGBA.
same_pixels() {
    local size_a size_b
    size_a=$(identify -format '%w x %h' "$1") && size_b=$(identify -format '%w x %h' "$2") || return 1
    echo "$1: $size_a; $2: $size_b"
    [[ "$size_a" == "$size_b" ]] &&
        cmp -s <(stream -map rgba -storage-type char "$1" -) <(stream -map rgba -storage-type char "$2" -)
}

# Converts and writes the picture for the window's current text and glyphs, and checks both
# against the tool given the same.
check_round() {
    local name=$1 text=$2 empty=$3 filled=$4
    local expected
    expected=$("$cli" -e "$empty" -f "$filled" -- "$text") || fail "$name: charart-cli failed"
    [[ -n "$expected" ]] || fail "$name: charart-cli drew nothing"

    click_at 584 28  # 转换
    wait_for 60 box_holds "$expected" ||
        fail "$name: the box does not hold charart-cli's art; it holds:"$'\n'"$(copy_art_box || true)"
    click_at 660 200  # leaves the selection that the copy made, for the screenshot
    import -window root "$work/$name-converted.png" || fail "$name: no screenshot"
    # The window alone: its rectangle, frame included, is where the layout puts it.
    import -window root -crop 706x308+50+50 +repage "$work/$name-window-converted.png" ||
        fail "$name: no screenshot"

    rm -f "$work/字符画.png"
    click_at 650 28  # 生成图片
    wait_for 60 test -s "$work/字符画.png" || fail "$name: 生成图片 wrote no 字符画.png"
    # The file appears whole, by a rename, so it can be read as soon as it is there.
    "$cli" -o "$work/$name-cli.png" -- "$text" || fail "$name: charart-cli -o failed"
    same_pixels "$work/字符画.png" "$work/$name-cli.png" ||
        fail "$name: 字符画.png differs from charart-cli's picture"
    cp "$work/字符画.png" "$work/$name-window.png"
    echo "$name: the box and 字符画.png match charart-cli"
}

"$work/charart" >"$work/charart.log" 2>&1 &
app=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1) ||
    fail "the window did not appear"
[[ -n "$window" ]] || fail "the window did not appear"
# A window manager may still be framing the window, and the window then fits its client area into
# the frame: clicks wait until its geometry has stayed the same for a while.
settled() {
    local before after
    before=$(xdotool getwindowgeometry "$window") || return 1
    sleep 0.5
    after=$(xdotool getwindowgeometry "$window") || return 1
    [[ "$before" == "$after" ]]
}
wait_for 30 settled || fail "the window did not settle"

check_round default '青柚工坊' '○' '●'

# Other text, typed into the input box, and the third glyph pair picked in the lists with the
# keyboard: Tab moves on from the input to each list, where Down selects the next item without
# opening the list's popup.
click_at 200 28
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 20 'Hi 42'
xdotool key --delay 50 Tab Down Down Tab Down Down
check_round typed 'Hi 42' '☆' '★'

# Closing the window ends the program normally.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
wait_for 30 ended || fail "the window did not close"
status=0
wait "$app" || status=$?
app=""
((status == 0)) || fail "charart ended with status $status"
echo "screenshots and pictures: $work"
