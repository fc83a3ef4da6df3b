#!/bin/sh
# The commit-msg hook of .githooks, run by git itself in a throwaway repository: commits whose
# subjects are at, under and over the limit, typed in the editor or given with -F.
# Usage: CommitMsgHookTest.sh HOOKS_DIR
set -eu
hooks=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Nothing of the caller's git set-up may reach the throwaway repository.
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_EDITOR
export HOME="$work" GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.org
git init -q "$work/repo"
cd "$work/repo"
git config core.hooksPath "$hooks"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
repeat() { printf "%${2}s" '' | tr ' ' "$1"; }
commits() { git rev-list --count HEAD 2>/dev/null || echo 0; }

# expect accepted|refused NAME: commits the message in $work/message with -F.
expect() {
    before=$(commits)
    echo "$2" >>file && git add file
    if git commit -q -F "$work/message" 2>"$work/err"; then outcome=accepted; else outcome=refused; fi
    [ "$outcome" = "$1" ] || fail "$2: $outcome, expected $1: $(cat "$work/err")"
    after=$(commits)
    if [ "$1" = accepted ]; then
        [ "$after" -eq $((before + 1)) ] || fail "$2: no commit made"
    else
        [ "$after" -eq "$before" ] || fail "$2: a commit was made"
        grep -q "the subject is $3 characters" "$work/err" || fail "$2: says $(cat "$work/err")"
        git reset -q
    fi
}

printf 'Add the sound switch\n\nA body line may run on as long as it likes: %s\n' \
    "$(repeat b 100)" >"$work/message"
expect accepted "a short subject, a long body line"

printf '%s\n\nbody\n' "$(repeat s 72)" >"$work/message"
expect accepted "a subject of 72 characters"

printf '%s\n\nbody\n' "$(repeat s 73)" >"$work/message"
expect refused "a subject of 73 characters" 73

printf '%s\n' "$(repeat s 90)" >"$work/message"
expect refused "a subject of 90 characters, no body" 90

printf '%s\n%s\n\nbody\n' "$(repeat s 40)" "$(repeat s 40)" >"$work/message"
expect refused "a subject wrapped onto a second line" 81

# 72 letters that take two bytes each in UTF-8.
printf '%s\n' "$(repeat s 36 | sed 's/s/é/g')$(repeat s 36 | sed 's/s/ü/g')" >"$work/message"
expect accepted "a subject of 72 characters in 144 bytes"

# Through the editor: the message is typed below a comment line, above the template's own
# comment lines (an amend's old message is replaced), and comments are not the subject.
cat >"$work/editor" <<'EDITOR'
{ printf '# a note\n\n%s\n' "$SUBJECT"; grep '^#' "$1"; } >"$1.new" && mv "$1.new" "$1"
EDITOR
export GIT_EDITOR="sh $work/editor"
echo editor >>file && git add file
before=$(commits)
SUBJECT="Take the hand-back at start" git commit -q 2>"$work/err" || fail "editor, short: $(cat "$work/err")"
[ "$(git log -1 --format=%s)" = "Take the hand-back at start" ] || fail "editor, short: not committed"
SUBJECT=$(repeat e 80) git commit -q --amend 2>"$work/err" && fail "editor, 80 characters: accepted"
grep -q "the subject is 80 characters" "$work/err" || fail "editor, 80 characters: $(cat "$work/err")"
[ "$(commits)" -eq $((before + 1)) ] || fail "editor: the commit count changed"

[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$failures"
