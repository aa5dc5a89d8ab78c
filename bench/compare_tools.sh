#!/usr/bin/env bash
# Side by side with the image tools people use: the same operations on the
# same 2592 x 1936 photograph, each run as a whole process (decode the JPEG,
# apply at full size, encode JPEG at quality 90, 4:4:4), by apply_effect,
# libvips (`vips`) and ImageMagick (`convert`), on one thread and on all
# cores. Prints a markdown table of the medians and the ratios (the other
# tool's time over ours: above 1 means we are faster).
#
#   bench/compare_tools.sh [path/to/apply_effect]
#
# Without an argument the release build's program is used
# (build/release/bench/apply_effect/apply_effect); its bundle (the textures)
# must be built too: cmake --build --preset release --target apply_effect bundle_resources
#
# Environment:
#   RUNS       timed runs per operation, tool and thread setting (5)
#   SOURCE     the photograph the test image is made from (a mate-backgrounds photo)
#   CONVERT    ImageMagick's convert (default: the first real one on PATH, else /usr/bin/convert)
#   RESULTS    a folder to keep each tool's result of each operation in, to compare them by eye
#
# After the table comes a pair: apply_effect's "Invert Image" on one thread
# against the codec floor, `djpeg | cjpeg` at the same quality and sampling
# (each one thread): the least a whole process that decodes and encodes the
# photo can cost. Their ratio is what start-up, colour conversion and copies
# add on top.
#
# The tools are installed on a developer's machine, not by the project:
#   apt-get install --no-install-recommends libvips-tools imagemagick mate-backgrounds libjpeg-turbo-progs
set -euo pipefail
export LC_ALL=C

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-5}"
source_photo="${SOURCE:-/usr/share/backgrounds/mate/nature/LadyBird.jpg}"
width=2592
height=1936

die() {
    echo "compare_tools: $*" >&2
    exit 1
}

case "${1:-}" in
-h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
esac
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number (got \"$runs\")"

# ---- the programs ----------------------------------------------------------

ours="${1:-$repo/build/release/bench/apply_effect/apply_effect}"
[[ -x "$ours" ]] || die "no apply_effect program at $ours: build it (cmake --build --preset release --target apply_effect bundle_resources) or pass its path"
ours="$(cd "$(dirname "$ours")" && pwd)/$(basename "$ours")"

command -v djpeg >/dev/null 2>&1 && command -v cjpeg >/dev/null 2>&1 ||
    die "djpeg and cjpeg are not installed: apt-get install --no-install-recommends libjpeg-turbo-progs"
command -v vips >/dev/null 2>&1 || die "vips (libvips) is not installed: apt-get install --no-install-recommends libvips-tools"
vips="$(command -v vips)"

# A real ImageMagick binary: a wrapper script in front of it would add its own start to every run.
is_imagemagick() { [[ -x "$1" && "$(head -c 4 "$1" 2>/dev/null | tr -d '\0')" == $'\x7fELF' ]] && "$1" -version 2>/dev/null | grep -q ImageMagick; }
convert="${CONVERT:-}"
if [[ -z "$convert" ]]; then
    while read -r candidate; do
        if is_imagemagick "$candidate"; then
            convert="$candidate"
            break
        fi
    done < <(type -ap convert; echo /usr/bin/convert)
fi
if [[ -z "$convert" ]] || ! is_imagemagick "$convert"; then
    die "ImageMagick's convert is not installed${convert:+ (\"$convert\" is not it)}: apt-get install --no-install-recommends imagemagick"
fi

# The textures apply_effect reads, from the bundle beside it (as it finds it).
bundle=""
folder="$(dirname "$ours")"
for _ in 1 2 3; do
    if [[ -d "$folder/bundle" ]]; then
        bundle="$folder/bundle"
        break
    fi
    folder="$(dirname "$folder")"
done
vignette_texture="$bundle/Vignette1.jpg"
overlay_texture="$bundle/orv_water_drops1.jpg"
[[ -n "$bundle" && -f "$vignette_texture" && -f "$overlay_texture" ]] ||
    die "no bundle with the textures beside $ours: build the bundle_resources target"
[[ -f "$source_photo" ]] || die "no photograph at $source_photo: apt-get install mate-backgrounds, or set SOURCE"

# ---- the test image and the tools' fixed inputs (made once, not timed) ------

work="$(mktemp -d "${TMPDIR:-/tmp}/compare_tools.XXXXXX")"
trap 'rm -rf "$work"' EXIT
photo="$work/photo.jpg"
# Cropped to 4:3 around the centre and scaled to the size of a 5-megapixel camera's picture.
"$convert" "$source_photo" -resize "${width}x${height}^" -gravity center -extent "${width}x${height}" \
    -quality 92 "$photo" || die "could not make the test image from $source_photo"

# Blur: apply_effect's "Blur" at its default amount is one box blur of radius
# r = min(w, h) / (0.55 * 120); the Gaussian of the same spread has sigma
# sqrt(((2r + 1)^2 - 1) / 12).
blur_radius="$(awk -v w="$width" -v h="$height" 'BEGIN { m = w < h ? w : h; printf "%d", int(m / (0.55 * 120)) }')"
sigma="$(awk -v r="$blur_radius" 'BEGIN { printf "%.2f", sqrt(((2 * r + 1) ^ 2 - 1) / 12) }')"
# Pixelate: cells of max(w, h) / 80 pixels.
cell=$(((width > height ? width : height) / 80))
# Posterize: 5 levels, byte v to trunc(v / 255 * 5) / 5 * 255, as a table for vips.
lut="$work/posterize.pgm"
{
    printf 'P5\n256 1\n255\n'
    for v in $(seq 0 255); do
        level=$((v * 5 / 255))
        printf '%b' "\\x$(printf %02x $((level * 51)))"
    done
} >"$lut"
# Emboss-like relief: the grey relief of "Bumpmapping 1" at distance 2,
# (left - right) + (top - bottom) around mid grey, as a mask.
relief="$work/relief.mat"
printf '5 5 1 128\n0 0 1 0 0\n0 0 0 0 0\n1 0 0 0 -1\n0 0 0 0 0\n0 0 -1 0 0\n' >"$relief"
relief_im='5x5: -,-,1,-,- -,-,-,-,- 1,-,-,-,-1 -,-,-,-,- -,-,-1,-,-'
# Grey and sepia as colour matrices, so that vips writes three channels like the others.
grey_matrix="$work/grey.mat"
printf '3 3\n0.299 0.587 0.114\n0.299 0.587 0.114\n0.299 0.587 0.114\n' >"$grey_matrix"
sepia_matrix="$work/sepia.mat"
printf '3 3\n0.393 0.769 0.189\n0.349 0.686 0.168\n0.272 0.534 0.131\n' >"$sepia_matrix"
# The textures are stretched over the photo, as apply_effect does.
scale() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.7f", a / b }'; }
vig_x="$(scale "$width" "$(vipsheader -f width "$vignette_texture")")"
vig_y="$(scale "$height" "$(vipsheader -f height "$vignette_texture")")"
ovl_x="$(scale "$width" "$(vipsheader -f width "$overlay_texture")")"
ovl_y="$(scale "$height" "$(vipsheader -f height "$overlay_texture")")"

# ---- the operations ----------------------------------------------------------

# label | apply_effect entry
operations=(
    "Grayscale|Grayscale"
    "Sepia|Sepia"
    "Invert|Invert Image"
    "Posterize, 5 levels|Posterize"
    "Pixelate, ${cell} px cells|Pixelate"
    "Blur, box r=${blur_radius} / Gaussian sigma ${sigma}|Blur"
    "Emboss-like relief|Bumpmapping 1"
    "Sobel edge look|Neon Light"
    "Local-contrast edge look|Color Contours on Black"
    "Vignette texture, multiply|Vignette 1"
    "Overlay texture, overlay|Water Drops 1"
)

jpeg_vips="[Q=90,subsample_mode=off]"
jpeg_im=(-quality 90 -sampling-factor 1x1 -define jpeg:optimize-coding=false)

# run_<tool> ENTRY OUTPUT: one whole operation, decode to encode.
run_ours() { "$ours" "$1" "$photo" "$2"; }

run_vips() {
    local out="$2$jpeg_vips"
    case "$1" in
    Grayscale) "$vips" recomb "$photo" "$out" "$grey_matrix" ;;
    Sepia) "$vips" recomb "$photo" "$out" "$sepia_matrix" ;;
    "Invert Image") "$vips" invert "$photo" "$out" ;;
    Posterize) "$vips" maplut "$photo" "$out" "$lut" ;;
    Pixelate)
        # The last, partial row of cells comes out whole: 1952 rows, not 1936.
        "$vips" shrink "$photo" "$work/cells.v" "$cell" "$cell"
        "$vips" zoom "$work/cells.v" "$out" "$cell" "$cell"
        ;;
    Blur) "$vips" gaussblur "$photo" "$out" "$sigma" ;;
    "Bumpmapping 1") "$vips" conv "$photo" "$out" "$relief" --precision integer ;;
    "Neon Light" | "Color Contours on Black") "$vips" sobel "$photo" "$out" ;;
    "Vignette 1")
        "$vips" resize "$vignette_texture" "$work/texture.v" "$vig_x" --vscale "$vig_y"
        "$vips" composite2 "$photo" "$work/texture.v" "$out" multiply
        ;;
    "Water Drops 1")
        "$vips" resize "$overlay_texture" "$work/texture.v" "$ovl_x" --vscale "$ovl_y"
        "$vips" composite2 "$photo" "$work/texture.v" "$out" overlay
        ;;
    *) die "no vips command for \"$1\"" ;;
    esac
}

# $threads holds convert's leading options (the thread limit, or nothing).
run_convert() {
    local -a op
    case "$1" in
    Grayscale) op=(-colorspace Gray -type TrueColor) ;;
    Sepia) op=(-sepia-tone 80%) ;;
    "Invert Image") op=(-negate) ;;
    Posterize) op=(-posterize 5) ;;
    Pixelate) op=(-scale "$(awk -v c="$cell" 'BEGIN { printf "%.4f%%", 100 / c }')" -scale "${width}x${height}!") ;;
    Blur) op=(-blur "0x$sigma") ;;
    "Bumpmapping 1") op=(-define convolve:bias=50% -morphology Convolve "$relief_im") ;;
    "Neon Light" | "Color Contours on Black") op=(-edge 1) ;;
    "Vignette 1") op=("(" "$vignette_texture" -resize "${width}x${height}!" ")" -compose Multiply -composite) ;;
    "Water Drops 1") op=("(" "$overlay_texture" -resize "${width}x${height}!" ")" -compose Overlay -composite) ;;
    *) die "no convert command for \"$1\"" ;;
    esac
    "$convert" ${threads[@]+"${threads[@]}"} "$photo" "${op[@]}" "${jpeg_im[@]}" "$2"
}

# ---- timing ------------------------------------------------------------------

micros() {
    local t="$EPOCHREALTIME"
    echo "${t/[.,]/}"
}

declare -A times
log="$work/run.log"

# time_run TOOL ENTRY MODE: one timed run; its time is added to the samples.
time_run() {
    local tool="$1" entry="$2" mode="$3" out="$work/out.jpg" start end
    local -a threads=()
    rm -f "$out"
    if [[ "$mode" == 1 ]]; then
        threads=(-limit thread 1)
        export KESTROVA_THREADS=1 VIPS_CONCURRENCY=1
    else
        unset KESTROVA_THREADS VIPS_CONCURRENCY
    fi
    start="$(micros)"
    if ! "run_$tool" "$entry" "$out" >"$log" 2>&1; then
        die "$tool failed on \"$entry\" ($([[ "$mode" == 1 ]] && echo "1 thread" || echo "all cores")):"$'\n'"$(tail -n 5 "$log")"
    fi
    end="$(micros)"
    [[ -s "$out" ]] || die "$tool wrote no result for \"$entry\""
    if [[ -n "${RESULTS:-}" && "$mode" == all ]]; then
        mkdir -p "$RESULTS"
        cp "$out" "$RESULTS/${entry// /_}-$tool.jpg"
    fi
    times["$tool|$entry|$mode"]+="$((end - start)) "
}

median() {
    tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

tools=(ours vips convert)
modes=(1 all)
echo "compare_tools: $(nproc) cores; $("$vips" --version); $("$convert" -version | head -n 1 | cut -d' ' -f2-3); $runs runs each" >&2

# every_run: each operation by each tool in each mode, once.
every_run() {
    for item in "${operations[@]}"; do
        for mode in "${modes[@]}"; do
            for tool in "${tools[@]}"; do
                time_run "$tool" "${item#*|}" "$mode"
            done
        done
    done
}

# One untimed round first: it checks every command and warms the caches.
every_run
times=()

# Rounds interleave the tools, so that a slower spell of the machine falls on all of them alike.
for round in $(seq 1 "$runs"); do
    echo "compare_tools: round $round of $runs" >&2
    every_run
done

# ---- the table ----------------------------------------------------------------

echo
echo "Whole process, median of $runs, seconds, ${width}x${height} JPEG in and out (quality 90); ratio = their time / ours."
echo
echo "| operation | apply_effect 1 thread | vips 1 thread | convert 1 thread | apply_effect all cores | vips all cores | convert all cores | vips/ours 1t | convert/ours 1t | vips/ours all | convert/ours all |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
for item in "${operations[@]}"; do
    label="${item%%|*}"
    entry="${item#*|}"
    declare -A m=()
    for mode in "${modes[@]}"; do
        for tool in "${tools[@]}"; do
            m["$tool|$mode"]="$(median "${times["$tool|$entry|$mode"]}")"
        done
    done
    [[ "$label" == "$entry" ]] || label="$label (\"$entry\")"
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" \
        "${m[ours|1]}" "${m[vips|1]}" "${m[convert|1]}" "${m[ours|all]}" "${m[vips|all]}" "${m[convert|all]}" \
        "$(ratio "${m[vips|1]}" "${m[ours|1]}")" "$(ratio "${m[convert|1]}" "${m[ours|1]}")" \
        "$(ratio "${m[vips|all]}" "${m[ours|all]}")" "$(ratio "${m[convert|all]}" "${m[ours|all]}")"
    unset m
done

# ---- the codec floor -----------------------------------------------------------

# The same quality and sampling as ours (quality 90, 4:4:4, baseline Huffman
# tables), integer transforms like turbojpeg's defaults.
floor_run() { djpeg -dct int "$photo" | cjpeg -quality 90 -sample 1x1 -dct int >"$1"; }

declare -a floor_ours floor_codec
export KESTROVA_THREADS=1
floor_run "$work/floor.jpg"
run_ours "Invert Image" "$work/out.jpg" >"$log" 2>&1 || die "apply_effect failed on \"Invert Image\""
for round in $(seq 1 "$runs"); do
    start="$(micros)"
    run_ours "Invert Image" "$work/out.jpg" >"$log" 2>&1
    end="$(micros)"
    floor_ours+=("$((end - start))")
    start="$(micros)"
    floor_run "$work/floor.jpg"
    end="$(micros)"
    floor_codec+=("$((end - start))")
done
ours_median="$(median "${floor_ours[*]}")"
floor_median="$(median "${floor_codec[*]}")"
echo
echo "Codec floor, one thread, median of $runs, seconds: ratio = ours / floor (1.0 is the floor)."
echo
echo "| whole process | seconds |"
echo "| --- | ---: |"
echo "| apply_effect \"Invert Image\" | $ours_median |"
echo "| djpeg \| cjpeg (quality 90, 4:4:4) | $floor_median |"
echo "| ratio | $(awk -v a="$ours_median" -v b="$floor_median" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }') |"
