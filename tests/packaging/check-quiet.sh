#!/bin/sh
# Runs a checker and fails when it fails or has anything to say (warnings included).
out=$("$@" 2>&1)
status=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
