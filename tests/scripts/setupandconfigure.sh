#!/usr/bin/env bash
# What scripts/setup takes for missing, what scripts/configure takes for a folder that needs a
# configure, and that the other scripts refuse a number of jobs that is none before setup, against
# stand-ins for dpkg-query, id, apt-get and cmake that answer as told and note how they were called.
#   bash setupandconfigure.sh <source folder>
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/stubs
mkdir -p "$stubs"
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# dpkg-query -W -f=FORMAT NAMES...: prints FORMAT for each name given a status in $STUB_STATUS
# ("name<TAB>status" lines, a name on several lines for several architectures), and for the others
# "install ok installed" where $STUB_DEFAULT is "installed", else nothing, as dpkg says of a package
# it does not know. Notes the names asked in $work/asked.
cat >"$stubs/dpkg-query" <<'EOF'
#!/usr/bin/env bash
format=${2#-f=}
shift 2
printf '%s\n' "$@" >"$STUB_WORK/asked"
unknown=0
for name in "$@"; do
  statuses=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$STUB_STATUS")
  if [ -z "$statuses" ] && [ "$STUB_DEFAULT" = installed ]; then statuses="install ok installed"; fi
  if [ -z "$statuses" ]; then
    echo "dpkg-query: no packages found matching $name" >&2
    unknown=1
    continue
  fi
  while IFS= read -r status; do
    line=${format//'${Package}'/$name}
    printf '%b' "${line//'${Status}'/$status}"
  done <<<"$statuses"
done
exit "$unknown"
EOF
cat >"$stubs/id" <<'EOF'
#!/bin/sh
echo "$STUB_UID"
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$STUB_WORK/apt-get"
EOF

# cmake -S . -B FOLDER -G GENERATOR -DNAME=VALUE...: notes its arguments and whether a cache stood,
# and writes the cache and build.ninja a configure leaves, a compiler under the path it is found at.
cat >"$stubs/cmake" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$STUB_WORK/cmake"
[ -e "$4/CMakeCache.txt" ] && echo "a cache stood" >>"$STUB_WORK/cmake"
[ -e "$4/CMakeFiles" ] && echo "CMakeFiles stood" >>"$STUB_WORK/cmake"
{
  echo "# This is the CMakeCache file."
  echo "CMAKE_GENERATOR:INTERNAL=$6"
  for option in "${@:7}"; do
    option=${option#-D}
    value=${option#*=}
    [[ ${option%%=*} == *_COMPILER ]] && value=$(command -v "$value")
    echo "${option%%=*}:STRING=$value"
  done
} >"$4/CMakeCache.txt"
touch "$4/build.ninja"
EOF
printf '#!/bin/sh\n' >"$stubs/fakecxx"
printf '#!/bin/sh\n' >"$stubs/othercxx"
chmod +x "$stubs"/*
export STUB_WORK=$work STUB_STATUS=$work/status

# Runs scripts/setup with the statuses given ("name<TAB>status" lines), as the user given, and
# checks what apt-get was asked for ("" for no call at all) and the exit status.
check_setup() {
  local case=$1 default=$2 uid=$3 statuses=$4 expected_apt=$5 expected_exit=$6 status
  printf '%b' "$statuses" >"$STUB_STATUS"
  rm -f "$work/apt-get" "$work/asked"
  STUB_DEFAULT=$default STUB_UID=$uid PATH=$stubs:$PATH bash "$source_dir/scripts/setup" \
    >"$work/out" 2>&1
  status=$?
  [ "$status" = "$expected_exit" ] || fail "setup, $case: exit $status, not $expected_exit: $(cat "$work/out")"
  local apt=""
  [ -f "$work/apt-get" ] && apt=$(cat "$work/apt-get")
  # EVERY stands for every package setup asked dpkg-query about, in its order.
  expected_apt=${expected_apt/EVERY/$(paste -sd' ' "$work/asked")}
  [ "$apt" = "$expected_apt" ] || fail "setup, $case: apt-get was called with [$apt], not [$expected_apt]"
}

check_setup "everything installed" installed 0 "" "" 0
check_setup "a fresh machine" unknown 0 "" "update -qq
install -y -qq --no-install-recommends EVERY" 0
# Only "ok installed" is installed, whatever is wanted next; of two architectures one is enough.
check_setup "packages in every state" installed 0 \
  "cmake\tinstall reinstreq half-installed\nclang\tinstall ok unpacked\nfontconfig\tdeinstall ok config-files\nxauth\tinstall ok half-configured\ng++\thold ok installed\nxvfb\tdeinstall ok installed\nlibgl-dev\tdeinstall ok config-files\nlibgl-dev\tinstall ok installed\nimagemagick\tunknown ok not-installed\n" \
  "update -qq
install -y -qq --no-install-recommends cmake clang xauth imagemagick fontconfig" 0
check_setup "missing, not root" installed 1000 "ninja-build\tinstall ok unpacked\n" "" 1
grep -q "missing: ninja-build" "$work/out" || fail "setup, not root: the message does not name the package: $(cat "$work/out")"

# Runs scripts/configure on a folder with the options given and checks whether cmake ran.
check_configure() {
  local case=$1 expected=$2 folder=$3
  shift 3
  rm -f "$work/cmake"
  PATH=$stubs:$PATH bash "$source_dir/scripts/configure" "$folder" "$@" >"$work/out" 2>&1 ||
    fail "configure, $case: exit $?: $(cat "$work/out")"
  local ran=no
  [ -f "$work/cmake" ] && ran=yes
  [ "$ran" = "$expected" ] || fail "configure, $case: cmake ran: $ran, not $expected"
}

folder=$work/build
options=(-DCMAKE_BUILD_TYPE=Debug -DWENDRAKE_TESTS=OFF "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DCMAKE_CXX_COMPILER=fakecxx)
mkdir -p "$folder"
check_configure "a new folder" yes "$folder" "${options[@]}"
grep -qx -- "-S . -B $folder -G Ninja ${options[*]}" "$work/cmake" ||
  fail "configure, a new folder: cmake was called with $(head -1 "$work/cmake")"
check_configure "the same options" no "$folder" "${options[@]}"
check_configure "an option changed" yes "$folder" "${options[@]/WENDRAKE_TESTS=OFF/WENDRAKE_TESTS=ON}"
check_configure "an option the cache lacks" yes "$folder" "${options[@]}" -DWENDRAKE_BENCH=OFF
check_configure "another compiler" yes "$folder" "${options[@]/fakecxx/othercxx}"
rm "$folder/build.ninja"
check_configure "a configure that did not finish" yes "$folder" "${options[@]}"

# A folder made with Make: its cache and CMakeFiles go before the configure, what else it holds stays.
cat >"$folder/CMakeCache.txt" <<'EOF'
CMAKE_GENERATOR:INTERNAL=Unix Makefiles
CMAKE_BUILD_TYPE:STRING=Debug
EOF
mkdir -p "$folder/CMakeFiles" "$folder/corpus"
touch "$folder/corpus/kept"
check_configure "a folder made for Make" yes "$folder" -DCMAKE_BUILD_TYPE=Debug
grep -q "stood" "$work/cmake" && fail "configure, a folder made for Make: $(cat "$work/cmake")"
[ -f "$folder/corpus/kept" ] || fail "configure, a folder made for Make: the corpus went too"

# A number of jobs that is none is refused before scripts/setup asks dpkg about a package. The
# scripts run from a copy, so that one that went on anyway builds nothing in the source folder.
tree=$work/tree
mkdir -p "$tree"
cp -r "$source_dir/scripts" "$tree/"
check_jobs_refused() {
  local script=$1 variable=$2 status
  : >"$STUB_STATUS"
  rm -f "$work/asked"
  env "$variable=two" STUB_DEFAULT=installed STUB_UID=0 PATH="$stubs:$PATH" bash "$tree/scripts/$script" \
    >"$work/out" 2>&1 </dev/null
  status=$?
  [ "$status" = 1 ] || fail "$script, $variable=two: exit $status, not 1: $(cat "$work/out")"
  grep -q "^$variable=two: give the number of jobs" "$work/out" ||
    fail "$script, $variable=two: the refusal does not name it: $(cat "$work/out")"
  [ -f "$work/asked" ] && fail "$script, $variable=two: scripts/setup ran before the refusal"
}
for script in run test bench fuzz; do check_jobs_refused "$script" WENDRAKE_JOBS; done
check_jobs_refused fuzz WENDRAKE_FUZZ_JOBS
check_jobs_refused test WENDRAKE_FUZZ_JOBS

if [ "$failures" -gt 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "scripts/setup, scripts/configure and the refusals of a number of jobs: every case passed"
