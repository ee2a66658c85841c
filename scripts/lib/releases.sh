# shellcheck shell=bash
# Sourced by the scripts and the release tests: the releases NEWS.md names.

# earlier_releases < NEWS.md: a line "VERSION COMMIT" for each release below the newest,
# newest first; COMMIT is missing where the heading names none (it should read
# "## VERSION (DATE, commit FULL-ID)").
earlier_releases() {
  grep '^## ' | tail -n +2 |
    sed -e 's/^## \([^ ]*\) .*commit \([0-9a-f]\{40\}\)).*/\1 \2/' -e t -e 's/^## \([^ ]*\).*/\1/'
}
