#!/bin/sh
# Runs one libFuzzer target for a bounded time: the committed seeds are read, new inputs go
# to a scratch folder in the build tree, and a crash fails the run (its input is kept).
#   usage: run-fuzzer.sh <fuzzer> <seed folder> <work folder> <seconds>
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
