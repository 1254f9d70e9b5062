#   221  mix the two tracks with reverberation, equalizer and compressor, to 44.1 kHz (SoX)
#   222  encode the mix losslessly (FLAC)
#   223  encode the mix for listening (Ogg Vorbis)
# The scenario's energy measurement ends here.
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" && again nonempty chords.wav sweep.wav || fail 3001 "no sound tracks; was the scenario initialised?"
"$BIN/penwick" run 221 -- sox -V1 -m chords.wav sweep.wav mix.wav gain -3 reverb 50 equalizer 1000 1q +3 \
  compand 0.3,1 6:-70,-60,-20 -5 -90 0.2 gain -n -1 rate -v 44100 || fail 3000 "mixing failed"
"$BIN/penwick" run 222 -- sox -V1 mix.wav mix.flac || fail 3000 "FLAC encoding failed"
"$BIN/penwick" run 223 -- sox -V1 mix.wav -C 5 mix.ogg || fail 3000 "Vorbis encoding failed"
MEASURING=0
"$BIN/ampwell" stop || fail 3002 "the energy measurement was not recorded"
