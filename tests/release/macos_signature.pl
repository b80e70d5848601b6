#!/usr/bin/perl
# macos_signature.pl FILE: FILE, a 64-bit Mach-O program of one processor (a slice that
# llvm-lipo -thin took out of a universal file, byte for byte), carries a code signature that
# macOS would take: its LC_CODE_SIGNATURE names a signature blob inside the file, whose code
# directory has a SHA-256 hash of every page of the file up to its code limit, and each of those
# hashes is that of the page as it is now. So a change of any byte of the program after it was
# signed (by a strip, or a tool that moved it) fails here. Prints the directory's flags (ad hoc,
# linker-signed) and how many pages it checked.
use strict;
use warnings;
use Digest::SHA qw(sha256);

my $path = shift or die "usage: $0 FILE\n";
open(my $fh, '<:raw', $path) or die "macos signature: $path: $!\n";
my $file = do { local $/; <$fh> };
close $fh;

sub fail { die "macos signature: $path: $_[0]\n" }

my ($magic, $cputype, undef, undef, $ncmds) = unpack('V V V V V', $file);
$magic == 0xfeedfacf or fail(sprintf('not a 64-bit Mach-O file (magic %#x)', $magic));

# The load commands follow the 32-byte header: find LC_CODE_SIGNATURE (0x1d).
my ($offset, $dataoff, $datasize) = (32);
for (1 .. $ncmds) {
    my ($cmd, $cmdsize) = unpack("x$offset V V", $file);
    if ($cmd == 0x1d) {
        ($dataoff, $datasize) = unpack('x' . ($offset + 8) . ' V V', $file);
        last;
    }
    $offset += $cmdsize;
}
defined $dataoff or fail('no LC_CODE_SIGNATURE: the program is not signed');
$dataoff + $datasize <= length($file) or fail('the signature lies past the end of the file');

# The signature: a super blob (big-endian) of blobs, one of them the code directory.
my ($smagic, undef, $count) = unpack("x$dataoff N N N", $file);
$smagic == 0xfade0cc0 or fail(sprintf('the signature is no embedded signature (magic %#x)', $smagic));
my $directory;
for my $i (0 .. $count - 1) {
    my (undef, $blob) = unpack('x' . ($dataoff + 12 + 8 * $i) . ' N N', $file);
    my $at = $dataoff + $blob;
    if (unpack("x$at N", $file) == 0xfade0c02) { $directory = $at; last; }
}
defined $directory or fail('the signature has no code directory');

my (undef, undef, undef, $flags, $hash_offset, undef, undef, $code_slots, $code_limit,
    $hash_size, $hash_type, undef, $page_log) = unpack("x$directory N7 N N C C C C", $file);
$hash_type == 2 && $hash_size == 32 or fail("the code directory's hashes are not SHA-256 (type $hash_type)");
$code_limit <= length($file) or fail('the code limit lies past the end of the file');
my $page = 1 << $page_log;
my $pages = int(($code_limit + $page - 1) / $page);
$code_slots == $pages or fail("$code_slots hashes for $pages pages");

for my $n (0 .. $pages - 1) {
    my $start = $n * $page;
    my $length = $start + $page <= $code_limit ? $page : $code_limit - $start;
    my $want = substr($file, $directory + $hash_offset + 32 * $n, 32);
    sha256(substr($file, $start, $length)) eq $want or fail("page $n is not the page that was signed");
}
my @said = ();
push @said, 'ad hoc' if $flags & 0x2;
push @said, 'linker-signed' if $flags & 0x20000;
printf "macos signature: %s: signed (%s), %d pages of %d bytes, each as signed\n", $path,
    join(', ', @said) || sprintf('flags %#x', $flags), $pages, $page;
