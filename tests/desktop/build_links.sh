#!/usr/bin/env bash
# Builds the example form examples/links.dfm from nothing in the design host,
# driven with xdotool on a private X server as a person would: seven links
# placed from the palette, their kinds, captions, an alias and the rest typed
# into the inspector, a picture loaded from a .bmp file, links moved and sized
# with the mouse, a mistake undone, the form saved with Save As. Then the
# saved file is compared with the shipped one property by property, and both
# are shown by the demo, which must print the same links and draw the same
# picture.
#
#   tests/desktop/build_links.sh BUILD_DIR [WORK_DIR]
#
# Needs Xvfb, xdotool and python3; exit status 77 when one is missing (a
# test runner's "skipped"), 1 when the built form differs.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
WORK=${2:-$(mktemp -d)}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "build_links: $tool is not installed" >&2; exit 77; }
done

# A display of our own, with no window manager: windows stand where the
# programs put them.
for display in $(seq 77 120); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
HOST=
cleanup() {
  [ -n "$HOST" ] && kill "$HOST" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

BUILT="$WORK/links.dfm"
rm -f "$BUILT"
say() { echo "build_links: $*"; }
pause() { sleep "${1:-0.3}"; }
window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }

"$BUILD/apps/designhost" --new >"$WORK/designhost.log" 2>&1 &
HOST=$!
HOSTWIN=$(window 'Design host$')
FORMWIN=$(window '^Form1$')
pause 1
eval "$(xdotool getwindowgeometry --shell "$FORMWIN")"
FX=$X
FY=$Y
say "host window $HOSTWIN, the form at $FX,$FY"

focus() { xdotool windowfocus --sync "$1"; pause 0.2; }
# A click (or a drag) at a point of the designed form's client area.
click_form() { xdotool mousemove --sync $((FX + $1)) $((FY + $2)) click "${3:-1}"; pause; }
drag_form() {
  xdotool mousemove --sync $((FX + $1)) $((FY + $2)) mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((FX + $1 + ($3 - $1) * step / 6)) $((FY + $2 + ($4 - $2) * step / 6))
    sleep 0.05
  done
  xdotool mouseup 1
  pause
}
# Sets a property of what is selected, from the keyboard: F11 goes to the
# inspector's filter box, the property's name and Enter open its editor,
# the value and Enter write it.
set_property() {
  focus "$HOSTWIN"
  xdotool key F11
  xdotool type --delay 15 -- "$1"
  xdotool key Return
  pause 0.2
  xdotool key ctrl+a
  xdotool type --delay 15 -- "$2"
  xdotool key Return
  pause 0.3
}
# Selects the link whose top-left corner is at (x, y) on the form.
select_at() { focus "$FORMWIN"; click_form $(($1 + 3)) $(($2 + 3)); }

say "the form's own properties"
focus "$FORMWIN"
click_form 300 240
set_property Name LinkForm
set_property Caption Links
set_property ClientWidth 380
set_property ClientHeight 220
set_property Left 120
set_property Top 80
set_property Font.Height -13
set_property ShowHint True
FORMWIN=$(window '^Links$')

say "seven links from the palette (Shift keeps the palette's choice)"
focus "$HOSTWIN"
eval "$(xdotool getwindowgeometry --shell "$HOSTWIN")"
# The link's glyph is the first on the palette page.
xdotool mousemove --sync $((X + 86)) $((Y + 70)) click 1
pause
focus "$FORMWIN"
for top in 16 48 72 104 128 160; do
  xdotool keydown shift
  click_form 16 "$top"
  xdotool keyup shift
done
click_form 240 112  # the picture link, put in place with the mouse below

say "their names, kinds and texts"
set_link() {  # LEFT TOP NAME TYPE CAPTION
  select_at "$1" "$2"
  set_property Name "$3"
  set_property LinkType "$4"
  set_property Caption "$5"
}
set_link 16 16 HomePage ltHttp www.example.org
set_property Hint 'Our home page'
set_link 16 48 HomePageAgain ltHttp www.example.org
set_property Alias 'The same page, under another name'
set_property MenuItems '[lmnuOpen,lmnuCopyUrl,lmnuProperty]'
set_property Top 44
set_link 16 72 Mail ltEmail info@example.org
set_property MenuItems '[lmnuOpen,lmnuCopyUrl]'
set_link 16 104 Downloads ltFtp ftp.example.org/pub
set_property VisitedColor clGreen
set_property Top 100
select_at 16 128
# Sized by hand, not to its text.
set_property AutoSize False
set_property Width 100
set_property Height 17
set_link 16 128 LongLink ltHttp www.example.org/a/rather/long/path/to/a/page/that/does/not/fit.html
set_link 16 160 Docs ltFile /usr/share/doc
set_property Top 156

say "a mistake, undone: Docs deleted and brought back"
select_at 16 156
xdotool key Delete
pause
xdotool key ctrl+z
pause

say "the long link sized with its right-hand grab handle"
select_at 16 128
# Its right-hand handle is in the middle of its right edge, at (116, 136);
# pulled to 184, which is on the grid.
drag_form 116 136 184 136
set_property Width 180

say "the picture link: moved into place with the mouse, its picture loaded"
select_at 240 112
# By its middle: its corners are grab handles that would size it.
drag_form 252 121 332 25
set_property Name Picture
set_property LinkType ltHttp
set_property Caption www.example.org/globe
set_property Hint 'A picture link'
focus "$HOSTWIN"
xdotool key F11
xdotool type --delay 15 Bitmap
xdotool key Return
pause 0.3
xdotool key space  # the "..." button
PICTURE=$(window '^Picture of Bitmap$')
focus "$PICTURE"
xdotool key alt+l
LOAD=$(window '^Load a picture$')
focus "$LOAD"
xdotool key ctrl+a
xdotool type --delay 10 "$SOURCE/examples/globe.bmp"
xdotool key Return
pause 0.5
focus "$PICTURE"
xdotool key Return
pause 0.5

say "saved with Save As"
focus "$FORMWIN"
xdotool key ctrl+shift+s
SAVE=$(window '^Save the form as$')
focus "$SAVE"
xdotool key ctrl+a
xdotool type --delay 10 "$BUILT"
xdotool key Return
for _ in $(seq 50); do [ -s "$BUILT" ] && break; sleep 0.1; done
[ -s "$BUILT" ] || { echo "build_links: the form was not saved" >&2; exit 1; }
command -v import >/dev/null && import -window root "$WORK/designhost-built.png" || true
focus "$HOSTWIN"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$HOST" 2>/dev/null || break; sleep 0.1; done
HOST=

say "the built form against the shipped one, property by property"
status=0
python3 "$SOURCE/tests/desktop/compare_forms.py" "$BUILT" "$SOURCE/examples/links.dfm" || status=1

say "both forms as the demo shows them"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen
(cd "$WORK" && "$BUILD/apps/urldemo" "$BUILT" --print --screenshot built.png >built.txt 2>&1)
(cd "$WORK" && "$BUILD/apps/urldemo" "$SOURCE/examples/links.dfm" --print --screenshot shipped.png \
  >shipped.txt 2>&1)
# The lines naming the files differ; what the demo makes of the links must not.
if ! diff <(grep -v -e '^Read ' -e '^Rendered ' "$WORK/built.txt") \
  <(grep -v -e '^Read ' -e '^Rendered ' "$WORK/shipped.txt"); then
  echo "build_links: the demo lists the links differently" >&2
  status=1
fi
# The same program draws both: the same form gives the same file, byte for byte.
if cmp -s "$WORK/built.png" "$WORK/shipped.png"; then
  echo "build_links: the demo draws the two forms alike, pixel for pixel"
else
  echo "build_links: the demo draws the two forms differently ($WORK/built.png, shipped.png)" >&2
  status=1
fi
exit $status
