#!/usr/bin/env bash
# Writes the hand-made seed inputs of the fuzz targets into fuzz/corpus/<target>/.
# Each seed is given as hex bytes; run again after changing one. Inputs that once broke a
# property are kept beside these as regression seeds (named crash-* or regress-*).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

seed() {  # seed <target> <name> <hex bytes...>
    local dir="$here/corpus/$1" name="$2"
    shift 2
    mkdir -p "$dir"
    local hex
    hex="$(echo "$*" | tr -d ' \n')"
    printf '%s' "$hex" | xxd -r -p > "$dir/$name"
}

# Layer records (kind, intensity, blend, block), one of every kind of block.
solid="00 FF 00 0A 14 1E"
hash="01 C0 01 03 05 07"
value="02 FF 00 04 03 05 11 22 33"
cell="03 80 05 01 08 10 04 07 08 09"
plasma="04 FF 00 10 00 20 00 10 00 08 00 20 00 04 00 01 00 02 00 00 00 FF FF 00"
glow="05 FF 08 FF 80 40 00 00 80 01"
bands="06 FF 02 FF 00 00 00 00 FF 01 00 02 03"
text="07 FF 09 FF FF 00 02 03 00 14 04 4B 56 4C"
xor="08 FF 07 FF 80 40"
nokind="2A 10 0C"
grey="64"
polar="65"
blur="6F"
conv="96 FF FF FF FF 08 FF FF FF FF 01 80"
nofilter="C8"
all="$solid $hash $value $cell $plasma $glow $bands $text $xor"
all="$all $nokind $grey $polar $blur $conv $nofilter"

# Descriptions with their header.
seed kvt_decode five "4B 0F 06 07 00"
seed kvt_decode solid "4B 0F 06 06 01 $solid"
seed kvt_decode every-kind "4B 0F 07 05 0F $all"
seed kvt_decode odd-size-codes "4B 0F 03 FF 02 $grey $nokind"
seed kvt_decode bad-signature "4C 0F 06 06 00"
seed kvt_decode bad-version "4B 0E 06 06 00"
seed kvt_decode cut-in-plasma "4B 0F 06 06 01 04 FF 00 10 00 20"
seed kvt_decode trailing-bytes "4B 0F 05 05 01 $text 4B 0F"
seed kvt_decode text-lengths "4B 0F 05 05 03 07 FF 00 01 02 03 04 05 06 07 00
                              07 FF 00 01 02 03 04 05 06 07 01
                              07 FF 00 01 02 03 04 05 06 07 05 41 00 42 43"

# Version 16: the codes it gives a meaning (generators 9..12, filters 113..120, blends
# 10..13), each record followed by bytes enough for a block; and the same codes in a 15 file,
# where they have none.
newkinds="09 FF 00 08 04 40 80 C0 60 30 10 05 07 20 40 60 80 A0
          0A C0 0A 04 03 02 01 05 06 07 08 09 0A 0B 0C
          0B FF 0B 04 05 06 07 00 01 02 03 04 05 06 07
          0C 80 0C 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D
          71 04 03 02 01 00 01 02 03 04 05 06 07 72 00 FF 80 00 FF 73
          74 80 10 75 00 00 00 FF FF FF 80 80 80 76 01 00 02 00 01 01 00 00
          77 40 78 01 01 02 03 04 05 06 07 08 09 09 00"
seed kvt_decode sixteen "4B 10 05 05 0D $value $newkinds"
seed kvt_decode new-codes-in-15 "4B 0F 05 05 09 $value 09 C0 03 0C 80 0D 71 78 $solid
                                 00 FF 0A 01 02 03 00 FF 0B 04 05 06 00 FF 0C 07 08 09"
seed kvt_decode bad-version-17 "4B 11 06 06 00"

# Libraries.
seed kvl_load empty "4C 0F 00"
seed kvl_load worked-example "4C 0F 01 06 06 01 $solid"
seed kvl_load three "4C 0F 03 05 09 02 $plasma $text 07 06 00 08 08 0F $all"
seed kvl_load one-of-two "4C 0F 02 06 06 01 $solid"
seed kvl_load texture-file "4B 0F 06 06 01 $solid"
seed kvl_load bad-version "4C 0E 00"
seed kvl_load sixteen "4C 10 02 05 05 0D $value $newkinds 05 05 01 $solid"
seed kvl_load new-codes-in-15 "4C 0F 01 05 05 04 $value 09 C0 03 71 00 FF 0C 07 08 09"

# Library entries (no header), small enough to generate.
seed generate solid "06 06 01 $solid"
seed generate every-kind "05 06 0F $all"
seed generate filters-on-black "05 05 05 $grey $polar $blur $conv 70"
seed generate every-blend "05 05 0B 00 FF 00 80 40 20 00 FF 01 10 20 30 00 FF 02 FF FF FF
                           00 FF 03 40 40 40 00 FF 04 20 20 20 00 FF 05 90 90 90
                           00 FF 06 03 03 03 00 FF 07 F0 F0 F0 00 FF 08 3C 3C 3C
                           00 FF 09 CC CC CC 00 FF 0A 01 01 01"
seed generate text "06 05 01 $text"
seed generate new-kinds "05 05 0D $value $newkinds"

# Libraries for the runtime, with and without their header.
seed runtime worked-example "4C 0F 01 06 06 01 $solid"
seed runtime without-header "01 06 06 01 $solid"
seed runtime every-kind "4C 0F 01 05 06 0F $all"
seed runtime filters-and-more "02 05 05 05 $grey $polar $blur $conv 70 06 05 02 $plasma $xor"
seed runtime bad-version "4C 0E 00"
seed runtime cut-short "4C 0F 02 06 06 01 $solid"
seed runtime text "4C 0F 01 06 05 01 $text"
seed runtime sixteen "4C 10 01 05 05 03 $value 73 $solid"

# JSON texts: the examples' (one texture each, and the library), and a few by hand.
mkdir -p "$here/corpus/text_read"
cp "$here/../examples/"*.json "$here/corpus/text_read/"
text_seed() {  # text_seed <name> <text>
    printf '%s' "$2" > "$here/corpus/text_read/$1"
}
text_seed hand-every-form '{"textures": [{"width": 32, "height": 64, "layers": [
  {"kind": 42, "intensity": 7, "blend": 12}, {"kind": "Blur"}, {"kind": 200},
  {"kind": "Text", "text": "#ff8000", "textString": "a\u0000\u0081\u00e9", "textHeight": 9},
  {"kind": "Text", "textLength": 1, "textString": ""},
  {"kind": "Convolution", "convKernel": [1, -2, 3, -4, 5, -6, 7, -8, 127]},
  {"kind": "Plasma", "plasmaStart": "#102030", "plasmaSineA": 65535},
  {"kind": "CosineBands", "bandsA": "#010203", "bandsB": "#FFFEFD"}]}, {}]}'
text_seed hand-errors '{"layers": [{"kind": "ValueNoise", "noiseOctavesRed": 300,
  "solidRed": 1, "noiseSeedRed": 2.5}], "width": 100}'

# Recovery files: the format's own example, one editor linked to the library's texture 0, and
# the file that once overflowed a position.
sig="4B 56 4C 20 72 65 63 6F 76 65 72 79 20 31 0A"
seed recovery_decode empty-library "$sig 01 00 00 00 03 00 00 00 4C 0F 00 00 00 00 00"
seed recovery_decode one-editor "$sig 00 00 00 00 06 00 00 00 4C 0F 01 05 05 00 01 00 00 00
  05 00 00 00 2F 61 2E 6B 76 74 01 00 00 00 05 00 00 00 4B 0F 05 05 00"
seed recovery_decode regress-position "$sig 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00
  00 00 00 80 00 00 00 00"
