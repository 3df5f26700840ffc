#!/bin/sh
# Runs the README's examples, its blocks indented by four spaces, with
# cram: each "$ " line is a command, and the lines after it are what it must
# print. They run as a user runs them, in a checkout after the README's
# first command: a copy that holds the examples and build/program/tovik,
# here the binary under test. Nothing is written outside WORK and cram's
# own temporary folder.
#
#   readme_test.sh CRAM README EXAMPLES BINARY WORK
set -eu
cram=$1 readme=$2 examples=$3 binary=$4 work=$5

rm -rf "$work"
mkdir -p "$work/checkout/build/program"
cp -R "$examples" "$work/checkout/examples"
ln -s "$binary" "$work/checkout/build/program/tovik"
cp "$readme" "$work/README.md"
# cram runs the transcripts in a folder of its own; they start in the
# checkout instead.
cat >"$work/shell" <<SHELL
#!/bin/sh
cd '$work/checkout' && exec /bin/sh "\$@"
SHELL
chmod +x "$work/shell"
exec "$cram" --indent=4 --shell="$work/shell" "$work/README.md"
