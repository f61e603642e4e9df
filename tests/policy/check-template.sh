#!/usr/bin/env bash
# Checks the administrative template that the build generates against itself and against the
# agent's policy reader:
#   check-template.sh <PolicyDefinitions folder> <policy_table program>
#  - the ADMX file and every ADML file are well-formed XML;
#  - every string and presentation that the ADMX file refers to is in every ADML file;
#  - every policy's key, value name and registry type is what the reader reads (the program
#    prints its table), and the template has no policy the reader does not know, nor the reverse.
set -euo pipefail
dir=$1
table=$2
admx=$dir/prg517u.admx
fail=0
complain() {
    echo "check-template: $*" >&2
    fail=1
}
xpath() { xmllint --xpath "$2" "$1" 2>/dev/null || true; }

mapfile -t admls < <(find "$dir" -mindepth 2 -maxdepth 2 -name prg517u.adml | sort)
[[ ${#admls[@]} -eq 12 ]] || complain "expected 12 ADML files, found ${#admls[@]}"
for file in "$admx" "${admls[@]}"; do
    xmllint --noout "$file" || complain "$file is not well-formed XML"
done
[[ $fail -eq 0 ]] || exit 1

# The references of the ADMX file: $(string.ID) and $(presentation.ID).
mapfile -t strings < <(grep -o '\$(string\.[A-Za-z0-9_]*)' "$admx" | sed 's/^\$(string\.//; s/)$//' | sort -u)
mapfile -t presentations < <(grep -o '\$(presentation\.[A-Za-z0-9_]*)' "$admx" |
    sed 's/^\$(presentation\.//; s/)$//' | sort -u)
[[ ${#strings[@]} -gt 0 ]] || complain "the ADMX file refers to no string"
for adml in "${admls[@]}"; do
    for id in "${strings[@]}"; do
        text=$(xpath "$adml" "string(//*[local-name()='stringTable']/*[local-name()='string'][@id='$id'])")
        [[ -n "$text" ]] || complain "$adml: no string $id"
    done
    for id in "${presentations[@]}"; do
        n=$(xpath "$adml" "count(//*[local-name()='presentationTable']/*[local-name()='presentation'][@id='$id'])")
        [[ "$n" == 1 ]] || complain "$adml: no presentation $id"
        # Each control of a presentation refers to an element of the policy.
        refs=$(xpath "$adml" "string(//*[local-name()='presentation'][@id='$id']/*/@refId)")
        n=$(xpath "$admx" "count(//*[local-name()='elements']/*[@id='$refs'])")
        [[ "$n" == 1 ]] || complain "$adml: presentation $id refers to $refs, no element of the template"
    done
done

# What the template writes, policy by policy: key|value|type.
count=$(xpath "$admx" "count(//*[local-name()='policy'])")
template=()
for ((i = 1; i <= count; i++)); do
    p="(//*[local-name()='policy'])[$i]"
    key=$(xpath "$admx" "string($p/@key)")
    value=$(xpath "$admx" "string($p/@valueName)")
    type=
    if [[ $(xpath "$admx" "count($p/*[local-name()='enabledValue']/*[local-name()='decimal'])") == 1 ]]; then
        type=REG_DWORD
        [[ $(xpath "$admx" "count($p/*[local-name()='disabledValue']/*[local-name()='decimal'])") == 1 ]] ||
            complain "policy $i writes a number when enabled but none when disabled"
    fi
    element="$p/*[local-name()='elements']/*[local-name()='enum']"
    if [[ $(xpath "$admx" "count($element)") == 1 ]]; then
        [[ -z "$value" ]] || complain "policy $i names a value of its own and of its list"
        value=$(xpath "$admx" "string($element/@valueName)")
        items=$(xpath "$admx" "count($element/*[local-name()='item'])")
        strings_=$(xpath "$admx" "count($element/*[local-name()='item']/*[local-name()='value']/*[local-name()='string'])")
        [[ "$items" == "$strings_" && "$items" -gt 0 ]] || complain "policy $i: a list item without a text"
        type=REG_SZ
    fi
    [[ -n "$type" ]] || complain "policy $i ($value) writes no value the reader knows"
    template+=("$key|$value|$type")
done
diff <(printf '%s\n' "${template[@]}" | sort) <("$table" | tr -d '\r' | sort) ||
    complain "the template's policies (<) differ from what the reader reads (>)"
if [[ $fail -eq 0 ]]; then
    echo "check-template: $count policies, ${#strings[@]} strings and ${#presentations[@]} presentations in ${#admls[@]} languages"
fi
exit $fail
