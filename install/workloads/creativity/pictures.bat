# The scenario's energy measurement starts here.
#   211  develop the pictures: half size, sharpened, livelier colours (ImageMagick)
#   212  a contact sheet of the developed pictures
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/ampwell" start || fail 3002 "the energy measurement did not start"
MEASURING=1
again cd "$WORK" && again nonempty raw/picture-4.jpg || fail 3001 "no pictures; was the scenario initialised?"
"$BIN/penwick" run 211 -- mogrify -path developed -resize 50% -unsharp 0x1 -modulate 105,115 -quality 90 \
  raw/picture-1.jpg raw/picture-2.jpg raw/picture-3.jpg raw/picture-4.jpg ||
  fail 3000 "developing the pictures failed"
"$BIN/penwick" run 212 -- montage developed/picture-1.jpg developed/picture-2.jpg developed/picture-3.jpg \
  developed/picture-4.jpg -tile 2x2 -geometry 300x225+8+8 -background '#222' sheet.jpg ||
  fail 3000 "the contact sheet was not made"
