#!/usr/bin/env bash
# The host's C++ (every .cpp and .h of host/ and bench/) held to the repository's .clang-format
# and .clang-tidy, with the tools of Debian 12 (version 14; dev/setup.sh installs them).
#   lint-cpp.sh format              fails on any file that clang-format would change (ctest: lint.clang-format)
#   lint-cpp.sh tidy <build folder> fails on any clang-tidy warning, with the compile commands CMake
#                                   wrote there (compile_commands.json), a file per process, as many
#                                   processes as cores or LINT_JOBS (ctest: lint.clang-tidy)
#   lint-cpp.sh reformat            rewrites the files as clang-format writes them
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$repo"

need() {
  command -v "$1" >/dev/null || { echo "lint-cpp.sh: $1 not found (./dev/setup.sh installs it)" >&2; exit 1; }
}

mapfile -t files < <(find host bench -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)

case "${1:-}" in
  format)
    need clang-format-14
    clang-format-14 --dry-run --Werror "${files[@]}"
    echo "clang-format: the ${#files[@]} files are as .clang-format writes them"
    ;;
  reformat)
    need clang-format-14
    clang-format-14 -i "${files[@]}"
    ;;
  tidy)
    need clang-tidy-14
    build="${2:?usage: lint-cpp.sh tidy <build folder>}"
    database="$build/compile_commands.json"
    [ -f "$database" ] || { echo "lint-cpp.sh: no $database (configure with CMake first)" >&2; exit 1; }
    # Headers are checked within the sources that include them (.clang-tidy's HeaderFilterRegex).
    sources=()
    known="$(grep -F '"file":' "$database")"
    for file in "${files[@]}"; do
      [[ "$file" == *.cpp ]] || continue
      if ! grep -qF "/$file\"" <<<"$known"; then
        echo "lint-cpp.sh: $file is in no CMake target, so neither built nor checked" >&2
        exit 1
      fi
      sources+=("$file")
    done
    logs="$(mktemp -d)"
    trap 'rm -rf "$logs"' EXIT
    export build logs
    # Each file's report is kept apart and shown only when it has warnings, so that the reports
    # of files checked at once do not mix.
    tidy_one() {
      local log="$logs/${1//\//_}.log"
      clang-tidy-14 -p "$build" --quiet "$1" >"$log" 2>&1 && rm "$log"
      return 0
    }
    export -f tidy_one
    printf '%s\n' "${sources[@]}" | xargs -P "${LINT_JOBS:-$(nproc)}" -I{} bash -c 'tidy_one "$1"' _ {}
    failed=("$logs"/*.log)
    if [ -e "${failed[0]}" ]; then
      cat "${failed[@]}"
      echo "clang-tidy: ${#failed[@]} of the ${#sources[@]} files have warnings (.clang-tidy)"
      exit 1
    fi
    echo "clang-tidy: no warning in the ${#sources[@]} files"
    ;;
  *)
    echo "usage: lint-cpp.sh format | tidy <build folder> | reformat" >&2
    exit 2
    ;;
esac
