#!/bin/sh
# Fails when a function of the program's own code, other than the kernels
# of a version above the baseline (its namespace of products.cc, from
# VERSIONS, solver/product_versions.def, with its lambdas), holds an
# instruction above the x86 baseline: a VEX-encoded or 256-bit one, or one
# of the later SSE and bit-manipulation sets. The one xgetbv must sit in
# the reading of the processor, a function of its own, where it runs only
# behind the OSXSAVE test. The C library's own AVX routines are chosen at
# run time and are not the program's. objdump shows GCC's `rep bsf` as
# tzcnt: a processor without BMI runs it as bsf, which gives the same for
# the non-zero values that __builtin_ctz is defined for, so it passes;
# lzcnt, as `rep bsr`, would not.
#
#   baseline_instructions_test.sh OBJDUMP TOVIK VERSIONS
set -eu
objdump=$1
tovik=$2
versions_def=$3
# The mangled start of the names in each namespace above the baseline, as
# _ZN5tovik12_GLOBAL__N_14avx2 for avx2, one a line.
allowed=$(sed -n \
  's/^TOVIK_PRODUCT_VERSION([A-Za-z0-9]*, *\([a-z0-9_]*\),.*/\1/p' \
  "$versions_def" | grep -vx baseline |
  awk '{ print "<_ZZ?N5tovik12_GLOBAL__N_1" length($0) $0 }' | tr '\n' '|')
allowed=${allowed%|}
[ -n "$allowed" ] || allowed='^$'
"$objdump" -d --no-show-raw-insn "$tovik" | awk -v allowed="^($allowed)" '
  /^[0-9a-f]+ <.*>:$/ {
    name = $2
    own = name ~ /^<_ZZ?N5tovik/ || name == "<main>:"
    inside_allowed = name ~ allowed
    check = name ~ /^<_ZZ?N5tovik14read_processorEv/
    next
  }
  own && /^ / {
    if ($2 == "xgetbv" && check) next
    if (inside_allowed) next
    if ($2 ~ /^v/ || $0 ~ /%[yz]mm/ ||
        $2 ~ /^(xgetbv|popcnt|lzcnt|andn|bextr|blsi|blsr|bzhi|shlx|shrx|sarx|rorx|pdep|pext|movbe|crc32|pshufb|palignr|pabs|psign|phadd|phsub|pmaddubs|pmulhrs|pmulld|ptest|pblend|blendv|pmins|pmaxs|pminu|pmaxu|pextr[bdq]|pinsr[bdq]|pmovzx|pmovsx|pcmpeqq|pcmpgtq|packusdw|round|dpp|lddqu|haddp|hsubp|movddup|movs[hl]dup|addsubp)/) {
      print name, $0
      found = 1
    }
  }
  END { exit found }
'
