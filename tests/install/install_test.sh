#!/usr/bin/env bash
# The programs installed as a user installs them: cmake --install into a
# temporary prefix holds the two programs, their man pages, README, LICENSE
# and the samples, and nothing else in bin/; the installed programs run and
# the installed man pages show. Then the Debian package: cpack -G DEB builds
# it, and dpkg-deb lists its files and the dependencies it declares. Its
# programs load the system's libraries and it depends on their packages;
# its man pages and changelog are compressed with gzip -9n, it has a
# copyright file in Debian's machine-readable format, and lintian finds no
# error in it (nor any of the warnings that the package once had).

set -u
: "${BUILD_DIR:?BUILD_DIR must name the build folder}"
: "${SOURCE_DIR:?SOURCE_DIR must name the repository}"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for tool in cmake cpack man dpkg-deb dpkg-parsechangelog readelf gzip lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tests/run installs it)"
done
((failures == 0)) || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/folio-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# ---- cmake --install
if ! cmake --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install failed:"
  cat "$work/install.log"
  exit 1
fi
expected_files="bin/concord
bin/folio
share/doc/folio-concord/LICENSE
share/doc/folio-concord/README.md
share/doc/folio-concord/samples/guide-words.txt
share/doc/folio-concord/samples/guide.txt
share/man/man1/concord.1
share/man/man1/folio.1"
# Every sample of the repository is installed.
actual_samples=$(cd "$SOURCE_DIR" && ls samples | sed 's|^|share/doc/folio-concord/samples/|')
expected_files=$( (grep -v /samples/ <<<"$expected_files"; echo "$actual_samples") | sort)
files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[[ $files == "$expected_files" ]] || fail "the install holds other files: $(diff <(echo "$expected_files") <(echo "$files") | tr '\n' ' ')"
[[ $(ls "$prefix/bin") == $'concord\nfolio' ]] || fail "bin/ holds more than the two programs: $(ls "$prefix/bin" | tr '\n' ' ')"

version=$("$prefix/bin/folio" --version)
[[ $version == "Folio "* ]] || fail "installed folio --version says \"$version\""
help=$("$prefix/bin/concord" --help)
for option in --plain --ranges --words --help --version; do
  grep -qe "$option" <<<"$help" || fail "installed concord --help does not name $option"
done
[[ $("$prefix/bin/concord" --version) == "Concord ${version#Folio }" ]] || fail "the programs' versions differ"
# Both are position-independent executables (ELF type DYN, static-pie or
# dynamic).
for program in folio concord; do
  readelf -h "$prefix/bin/$program" | grep -q 'Type:.*DYN' ||
    fail "$program is not a position-independent executable: $(readelf -h "$prefix/bin/$program" | grep Type:)"
done
# The installed concord works on the installed sample.
out=$(cd "$work" && "$prefix/bin/concord" --plain --words "$prefix/share/doc/folio-concord/samples/guide-words.txt" \
  "$prefix/share/doc/folio-concord/samples/guide.txt" </dev/null 2>"$work/err")
code=$?
# The sample has lines longer than a row: standard error tells them, and
# nothing else.
notice='^concord: .*/guide\.txt: [0-9]+ lines are longer than 128 characters; what lies past the 128th is not indexed \(--wrap indexes it\)$'
[[ $code == 0 && -n $out && $(wc -l <"$work/err") == 1 ]] && grep -qE "$notice" "$work/err" ||
  fail "installed concord on the sample: exit or output wrong: $(head -c 200 "$work/err")"
(cd "$work" && "$prefix/bin/concord" --plain --wrap --words "$prefix/share/doc/folio-concord/samples/guide-words.txt" \
  "$prefix/share/doc/folio-concord/samples/guide.txt" </dev/null >/dev/null 2>"$work/err")
[[ $? == 0 && ! -s $work/err ]] || fail "installed concord --wrap on the sample: $(head -c 200 "$work/err")"

# man -l shows both installed pages, without a warning.
for page in folio concord; do
  shown=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>"$work/man.err")
  [[ -s $work/man.err ]] && fail "man -l $page.1 warns: $(head -c 300 "$work/man.err")"
  upper=${page^^}
  grep -q "^$upper(1)" <<<"$shown" || fail "man -l $page.1 does not show the page's header"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENCODINGS ENVIRONMENT "EXIT STATUS" FILES LIMITS EXAMPLES; do
    grep -qx "$section" <<<"$shown" || fail "man -l $page.1 has no section $section"
  done
done

# ---- cpack -G DEB
if ! (cd "$work" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$work/package") >"$work/cpack.log" 2>&1; then
  fail "cpack -G DEB failed:"
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
if [[ -z $deb ]]; then
  fail "cpack made no .deb"
  exit 1
fi
listing=$(dpkg-deb -c "$deb")
echo "$(basename "$deb"):"
awk '{print "  " $NF}' <<<"$listing"
packaged=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sed 's|^\./usr/||' | sort)
# The install's files, with the man pages compressed, and the files that
# Debian asks of every package.
doc=share/doc/folio-concord
expected_packaged=$( (sed 's|^share/man/man1/.*|&.gz|' <<<"$expected_files"
  printf '%s\n' "$doc/changelog.gz" "$doc/copyright" share/lintian/overrides/folio-concord) | sort)
[[ $packaged == "$expected_packaged" ]] ||
  fail "the package holds other files: $(diff <(echo "$expected_packaged") <(echo "$packaged") | tr '\n' ' ')"
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"

# The packaged programs run, and load curses from the system's shared
# libraries instead of holding a copy of it.
for program in folio concord; do
  [[ $("$unpacked/usr/bin/$program" --version) == "${program^} ${version#Folio }" ]] ||
    fail "the packaged $program does not run or has another version"
  libraries=$(readelf -d "$unpacked/usr/bin/$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
  grep -qx 'libncursesw\.so\..*' <<<"$libraries" ||
    fail "the packaged $program does not load libncursesw: $(echo $libraries)"
done

# The man pages and the changelog are those of the repository, compressed
# with gzip -9n (so without a file name or a time stamp in them).
for pair in "man/folio.1 share/man/man1/folio.1.gz" "man/concord.1 share/man/man1/concord.1.gz" \
  "packaging/changelog $doc/changelog.gz"; do
  read -r source target <<<"$pair"
  cmp -s <(gzip -9n -c "$SOURCE_DIR/$source") "$unpacked/usr/$target" ||
    fail "$target in the package is not $source compressed with gzip -9n"
done
shown=$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/folio.1.gz" 2>&1)
grep -q '^FOLIO(1)' <<<"$shown" || fail "man -l does not show the packaged folio.1.gz"
# The changelog's newest entry is the package's version.
changelog_version=$(gzip -dc "$unpacked/usr/$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[[ $changelog_version == "$(dpkg-deb -f "$deb" Version)" ]] ||
  fail "the changelog's newest entry is \"$changelog_version\", the package's version $(dpkg-deb -f "$deb" Version)"
# The copyright file is machine-readable and holds the licence of LICENSE.
copyright=$unpacked/usr/$doc/copyright
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file does not start with its format's Format line"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
licence_text=$(sed -n '/^Permission is hereby granted/,$p' "$SOURCE_DIR/LICENSE" | sed 's/^$/./; s/^/ /')
grep -qF -- "$licence_text" "$copyright" || fail "the copyright file does not hold the text of LICENSE"

# The control fields: a maintainer with a mail address, and a description
# whose lines fit in 80 columns.
[[ $(dpkg-deb -f "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  fail "the Maintainer field is not a name and a mail address: $(dpkg-deb -f "$deb" Maintainer)"
long_lines=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
[[ -z $long_lines ]] || fail "the description has lines longer than 80 characters: $long_lines"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names, without their versions.
names=" $(sed -E 's/ *\([^)]*\)//g; s/,/ /g' <<<"$depends" | tr -s ' ') "
# It depends on the package of every shared library that a packaged
# program loads, and on nothing else.
needed=$(for program in folio concord; do
  readelf -d "$unpacked/usr/bin/$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'
done | sort -u)
echo "Shared libraries loaded: ${needed:-none}"
expected_names=" "
for library in $needed; do
  # Several packages may hold a library of that name (libc6 and
  # libc6-i386 both hold a libm.so.6); the package must depend on one.
  owners=$(dpkg -S "*/$library" 2>/dev/null | sed -E 's/: .*//; s/, /\n/g' | sed 's/:.*//' | sort -u)
  [[ -n $owners ]] || fail "no package holds $library, which a program loads"
  owner=
  for candidate in $owners; do
    [[ $names == *" $candidate "* ]] && owner=$candidate
  done
  [[ -n $owner ]] || fail "the package depends on none of $(echo $owners), which hold $library: $depends"
  expected_names+="$owner "
done
for name in $names; do
  [[ $expected_names == *" $name "* ]] || fail "the package depends on $name, which no program needs: $depends"
done

# lintian: no error, and none of the warnings that the package once had
# (a long description line, programs that looked like shared libraries
# without dependencies, the sample's deliberate bytes that are not UTF-8,
# which its override covers). Other warnings are shown, and fail nothing.
lintian --display-info --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
tags=$(grep -E '^[EWIPX]: ' "$work/lintian.log")
echo "lintian:"
sed 's/^/  /' <<<"${tags:-(nothing)}"
if ((lintian_status != 0 && lintian_status != 2)); then
  fail "lintian did not run (exit $lintian_status): $(head -c 300 "$work/lintian.log")"
fi
grep -q '^E: ' <<<"$tags" && fail "lintian reports errors: $(grep '^E: ' <<<"$tags" | tr '\n' ' ')"
for tag in extended-description-line-too-long synopsis-too-long shared-library-lacks-prerequisites \
  national-encoding mismatched-override malformed-contact package-contains-timestamped-gzip; do
  grep -q "^W: folio-concord: $tag" <<<"$tags" && fail "lintian warns again: $tag"
done
[[ $(dpkg-deb -f "$deb" Package) == folio-concord ]] || fail "the package is not named folio-concord"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install and package: all checks passed"
