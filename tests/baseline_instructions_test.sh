#!/bin/sh
# Fails when a function of the program's own code, other than the AVX2
# version's kernels (namespace avx2 of products.cc, its lambdas with
# it), holds an instruction above the x86 baseline: a VEX-encoded or
# 256-bit one, or one of the later SSE and bit-manipulation sets. The one
# xgetbv must sit in the processor check, a function of its own, where it
# runs only behind the OSXSAVE test. The C library's own AVX routines are
# chosen at run time and are not the program's. objdump shows GCC's
# `rep bsf` as tzcnt: a processor without BMI runs it as bsf, which gives
# the same for the non-zero values that __builtin_ctz is defined for, so
# it passes; lzcnt, as `rep bsr`, would not.
#
#   baseline_instructions_test.sh OBJDUMP TOVIK
set -eu
objdump=$1
tovik=$2
"$objdump" -d --no-show-raw-insn "$tovik" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    name = $2
    own = name ~ /^<_ZZ?N5tovik/ || name == "<main>:"
    allowed = name ~ /^<_ZZ?N5tovik12_GLOBAL__N_14avx2/
    check = name ~ /^<_ZN5tovik19processor_runs_avx2Ev/
    next
  }
  own && /^ / {
    if ($2 == "xgetbv" && check) next
    if (allowed) next
    if ($2 ~ /^v/ || $0 ~ /%[yz]mm/ ||
        $2 ~ /^(xgetbv|popcnt|lzcnt|andn|bextr|blsi|blsr|bzhi|shlx|shrx|sarx|rorx|pdep|pext|movbe|crc32|pshufb|palignr|pabs|psign|phadd|phsub|pmaddubs|pmulhrs|pmulld|ptest|pblend|blendv|pmins|pmaxs|pminu|pmaxu|pextr[bdq]|pinsr[bdq]|pmovzx|pmovsx|pcmpeqq|pcmpgtq|packusdw|round|dpp|lddqu|haddp|hsubp|movddup|movs[hl]dup|addsubp)/) {
      print name, $0
      found = 1
    }
  }
  END { exit found }
'
