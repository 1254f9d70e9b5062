# Makes the scenario's input: four "camera" pictures of 1200 x 900 pixels
# (a gradient under a grain of noise, each shifted and coloured apart) and
# two sound tracks of 20 seconds (plucked chords, a swept tone). Fixed seeds:
# every run gets the same files.
. "$BENCHMARK_DIR/workloads/common.sh"
again rm -rf "$WORK" && again mkdir -p "$WORK/raw" "$WORK/developed" && keep_temp_in_work || fail 3000 "cannot make $WORK"
again cd "$WORK" || fail 3000 "cannot enter $WORK"
again convert -size 1200x900 gradient:'#345'-'#db8' -seed 5 \( -size 150x113 xc: +noise Random \
  -resize 1200x900\! \) -compose overlay -composite -quality 92 raw/picture-1.jpg || fail 3000 "cannot make a picture"
for i in 2 3 4; do
  again convert raw/picture-1.jpg -roll +$((i * 130))+$((i * 70)) -modulate 100,$((80 + i * 10)),$((i * 30)) \
    -quality 92 "raw/picture-$i.jpg" || fail 3000 "cannot make picture $i"
done
again sox -V1 -n -r 48000 -b 16 -c 2 chords.wav synth 20 pluck 130.8 synth 20 pluck mix 164.8 fade 0 20 1 &&
  again sox -V1 -n -r 48000 -b 16 -c 2 sweep.wav synth 20 sine 220-440 tremolo 5 40 gain -6 ||
  fail 3000 "cannot make the sound tracks"
