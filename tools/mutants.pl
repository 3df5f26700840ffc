#!/usr/bin/perl
# Prints the mutants of each FILE, one a line: FILE, LINE, KIND, the line
# as it is and the line as the mutant has it, separated by tabs. The kinds
# are those that tools/mutate.sh lists. Comments, #include lines,
# static_assert, templates, operators and lines with strings are left
# alone. tests/mutants_test.sh holds it to a fixture.
#
# With --equivalent LIST it prints only the mutants that LIST (the known
# equivalent ones, tests/mutants/equivalent.tsv) names, by FILE, KIND and
# the mutant's line without its indent, of the files that LIST names when
# no FILE is given; and it fails, after saying which, when a line of LIST
# is not those three fields and a reason, is there twice, or names a
# mutant of a FILE that today's code does not make.
#
#   tools/mutants.pl [--equivalent LIST] [FILE...]
use strict;
use warnings;
my ($list, %listed, %named, $broken);
if (@ARGV >= 2 && $ARGV[0] eq "--equivalent") {
  (undef, $list) = splice(@ARGV, 0, 2);
  open(my $in, "<", $list) or die "$list: $!";
  while (my $row = <$in>) {
    chomp $row;
    next if $row =~ /^(#|$)/;
    my @f = split(/\t/, $row, -1);
    if (@f != 4 || $f[3] eq "") {
      print STDERR "$list:$.: not FILE, KIND, LINE and WHY: $row\n";
      $broken = 1;
      next;
    }
    my $key = join("\t", @f[0 .. 2]);
    if ($listed{$key}) {
      print STDERR "$list:$.: listed before, on line $listed{$key}: $row\n";
      $broken = 1;
    }
    $listed{$key} = $.;
  }
  close($in);
  if (!@ARGV) {
    my %files = map { (split(/\t/))[0] => 1 } keys %listed;
    @ARGV = sort keys %files;
  }
}
my %mutated_files = map { $_ => 1 } @ARGV;
my @kinds = (
  # [kind, pattern, replacement as a function of the match]
  ["compare", qr/(?<![<>=!&|+\-*\/%^])(<=|>=|==|!=|<|>)(?![<>=])/,
   sub { my %f = ("<" => ">=", ">=" => "<", ">" => "<=", "<=" => ">",
                  "==" => "!=", "!=" => "==");
         return $f{$_[0]}; }],
  ["compare", qr/(?<![<>=!&|+\-*\/%^])(<=|>=|<|>)(?![<>=])/,
   sub { my %f = ("<" => "<=", "<=" => "<", ">" => ">=", ">=" => ">");
         return $f{$_[0]}; }],
  ["constant", qr/(?<![\w.])(\d+)(?![\w.])/, sub { $_[0] + 1 }],
  ["constant", qr/(?<![\w.])([1-9]\d*)(?![\w.])/, sub { $_[0] - 1 }],
  ["logic", qr/(&&|\|\|)/, sub { $_[0] eq "&&" ? "||" : "&&" }],
);
for my $file (@ARGV) {
  open(my $in, "<", $file) or die "$file: $!";
  my @lines = <$in>;
  close($in);
  my $in_comment = 0;
  for my $n (0 .. $#lines) {
    my $line = $lines[$n];
    chomp $line;
    if ($in_comment) {
      $in_comment = 0 if $line =~ /\*\//;
      next;
    }
    if ($line =~ /^\s*\/\*/) { $in_comment = 1 unless $line =~ /\*\//; next; }
    next if $line =~ /^\s*(\/\/|#|static_assert|$)/;
    next if $line =~ /template\s*</ || $line =~ /\boperator\b/;
    # The code of the line without its comment and its strings, where
    # the slips are made; the rest stays as it is.
    my $code = $line;
    $code =~ s{//.*$}{};
    next if $code =~ /"/ || $code =~ /^\s*$/;
    my @found;
    for my $kind (@kinds) {
      my ($name, $pattern, $replace) = @$kind;
      while ($code =~ /$pattern/g) {
        my ($start, $end) = ($-[1], $+[1]);
        my $text = substr($code, $start, $end - $start);
        # Angle brackets of a template or an include are no comparison.
        next if $name eq "compare" && $code =~ /\w<\w[\w:]*>/;
        next if $name eq "compare" && ($text eq "<" || $text eq ">") &&
                $code =~ /(static_cast|reinterpret_cast|std::\w+)\s*</;
        my $mutated = $line;
        substr($mutated, $start, $end - $start) = $replace->($text);
        push @found, [$name, $mutated];
      }
    }
    if ($code =~ /^(\s*)(if|while) \((.*)\)( \{| return.*;|.*;)?$/ &&
        $3 !~ /^\s*$/) {
      (my $mutated = $line) =~ s/\b(if|while) \(.*\)( \{| return| [^ ])/$1 (true)$2/;
      push @found, ["condition", $mutated] if $mutated ne $line;
    }
    if ($code =~ /^\s*[^{}\s].*;\s*$/ && $code !~ /^\s*(return|case|default|break|continue)\b/ &&
        $code !~ /^\s*(const|constexpr|static|int|uint|bool|char|auto|Handle|Place|TextFile|SolverState|inline)\b/ &&
        $code !~ /^\s*(namespace|using|enum|struct|\}|extern)/) {
      push @found, ["statement", "// (dropped) " . $line];
    }
    while ($code =~ /\b(\w+)\((\w[\w.\->\[\]]*), (\w[\w.\->\[\]]*)\)/g) {
      my ($name, $first, $second) = ($1, $2, $3);
      next if $first eq $second;
      my $call = "$name($first, $second)";
      (my $mutated = $line) =~ s/\Q$call\E/$name($second, $first)/;
      push @found, ["swap", $mutated];
    }
    for my $m (@found) {
      next if $m->[1] eq $line;
      if (defined $list) {
        (my $bare = $m->[1]) =~ s/^ +//;
        my $key = join("\t", $file, $m->[0], $bare);
        next unless $listed{$key};
        $named{$key} = 1;
      }
      print join("\t", $file, $n + 1, $m->[0], $line, $m->[1]), "\n";
    }
  }
}
if (defined $list) {
  for my $key (sort { $listed{$a} <=> $listed{$b} } keys %listed) {
    next if $named{$key} || !$mutated_files{(split(/\t/, $key))[0]};
    print STDERR "$list:$listed{$key}: no such mutant today: $key\n";
    $broken = 1;
  }
}
exit($broken ? 1 : 0);
