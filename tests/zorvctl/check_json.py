#!/usr/bin/env python3
# SPDX-License-Identifier: LicenseRef-Proprietary
"""zorvctl's --json output against zorvctl.schema.json, for every command.

Runs every command (their successes, refusals, failures and errors) with
--json in the board console on k70, k71 and k72, and the host binary on a
tree that is not there. Every line of output must be one JSON document that
the schema accepts, its result must agree with its error object, and every
document kind the schema names must have been seen.

    check_json.py ZORV_SIM ZORVCTL SCHEMA

The validator is a small one over the schema keywords the file uses (type,
enum, const, properties, required, additionalProperties, items, oneOf, $ref).
"""
import json
import subprocess
import sys

TYPES = {"null": type(None), "boolean": bool, "string": str, "object": dict, "array": list}


def type_ok(value, name):
    if name == "integer":
        return isinstance(value, int) and not isinstance(value, bool)
    return isinstance(value, TYPES[name])


class Validator:
    def __init__(self, schema):
        self.root = schema

    def resolve(self, ref):
        node = self.root
        for part in ref.lstrip("#/").split("/"):
            node = node[part]
        return node

    def errors(self, value, schema, where="$"):
        if "$ref" in schema:
            return self.errors(value, self.resolve(schema["$ref"]), where)
        if "oneOf" in schema:
            matching = [s for s in schema["oneOf"] if not self.errors(value, s, where)]
            if len(matching) != 1:
                return [f"{where}: matches {len(matching)} of the oneOf alternatives"]
            return []
        out = []
        if "type" in schema:
            names = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
            if not any(type_ok(value, n) for n in names):
                return [f"{where}: {value!r} is not of type {names}"]
        if "const" in schema and value != schema["const"]:
            out.append(f"{where}: {value!r} is not {schema['const']!r}")
        if "enum" in schema and value not in schema["enum"]:
            out.append(f"{where}: {value!r} is not one of {schema['enum']}")
        if isinstance(value, dict):
            props = schema.get("properties", {})
            for key in schema.get("required", []):
                if key not in value:
                    out.append(f"{where}: key {key!r} is missing")
            for key, v in value.items():
                if key in props:
                    out += self.errors(v, props[key], f"{where}.{key}")
                elif schema.get("additionalProperties", True) is False:
                    out.append(f"{where}: key {key!r} is not allowed")
        if isinstance(value, list) and "items" in schema:
            for i, v in enumerate(value):
                out += self.errors(v, schema["items"], f"{where}[{i}]")
        return out


# Per board: console commands, every zorvctl one with --json.
COMMON = """
zorvctl --json status
zorvctl --json -v status eth5
zorvctl --json status eth9
zorvctl --json status eth1 eth2
zorvctl --json sfp eth5
zorvctl --json sfp eth1
zorvctl --json sfp
zorvctl --json switch
zorvctl --json switch ports eth1,eth2
zorvctl --json switch ports eth1,eth9
zorvctl --json switch ports
zorvctl --json vlan eth2 100 200
zorvctl --json vlan eth2 5000
zorvctl --json vlan eth2
zorvctl --json vlan reset
zorvctl --json vlan reset now
hw vtbl stuck
zorvctl --json vlan eth1 300
zorvctl --json vlan reset
zorvctl --json switch
hw vtbl normal
zorvctl --json poe eth3 2
zorvctl --json poe eth4 4
zorvctl --json poe eth3 2x
zorvctl --json poe eth9 2
hw interlock 1.4 high
zorvctl --json poe eth0 2
zorvctl --json led eth4 high
zorvctl --json led eth5 high
zorvctl --json led last phy
zorvctl --json led eth1 bright
zorvctl --json phy eth1 100full
zorvctl --json phy eth1 auto
zorvctl --json phy eth5 auto
zorvctl --json phy eth1 fast
zorvctl --json phy eth1 power off
zorvctl --json phy eth9 power off
zorvctl --json phy eth1 power
zorvctl --json lock
zorvctl --json lock take 7
zorvctl --json lock take 9
zorvctl --json lock take 0
zorvctl --json lock release
zorvctl --json lock release now
zorvctl --json button
zorvctl --json button now
zorvctl --json board
zorvctl --json --proc /proc/none board
zorvctl --json flash id
zorvctl --json flash record
mknod /dev/flash0 c 200 0
zorvctl --json flash id
zorvctl --json flash record
hw spi busy stuck
zorvctl --json flash id
zorvctl --json flash record
hw spi busy normal
zorvctl --json flash
zorvctl --json
zorvctl --json frobnicate
zorvctl --json --root /sys/module/none status
"""


def documents(lines, source):
    docs = []
    for line in lines.splitlines():
        if not line.strip():
            continue
        try:
            docs.append(json.loads(line))
        except json.JSONDecodeError as e:
            raise SystemExit(f"{source}: not one JSON document per line: {line[:120]!r}: {e}")
    return docs


def main():
    sim, tool, schema_path = sys.argv[1:4]
    with open(schema_path) as f:
        schema = json.load(f)
    v = Validator(schema)
    docs = []
    for board in ("k70", "k71", "k72"):
        run = subprocess.run([sim, "--board", board, "-c", COMMON.replace("\n", ";")],
                             capture_output=True, text=True, timeout=300)
        if run.stderr.strip():
            raise SystemExit(f"{board}: zorvctl --json wrote to standard error:\n{run.stderr}")
        docs += [(board, d) for d in documents(run.stdout, board)]
    for args in (["--json", "--root", "/nonexistent", "status"], ["--json", "--dev", "/nonexistent", "flash", "id"],
                 ["--json", "--proc", "/nonexistent", "board"]):
        run = subprocess.run([tool] + args, capture_output=True, text=True, timeout=60)
        if run.stderr or run.returncode != 1:
            raise SystemExit(f"zorvctl {' '.join(args)}: exit {run.returncode}, stderr {run.stderr!r}")
        docs += [("host", d) for d in documents(run.stdout, "host")]

    failures = []
    seen_kinds = set()
    for where, doc in docs:
        for e in v.errors(doc, schema):
            failures.append(f"{where}: {json.dumps(doc)[:160]}: {e}")
        ok = doc.get("result") in ("shown", "verified", "written")
        if ok != (doc.get("error") is None):
            failures.append(f"{where}: result {doc.get('result')!r} with error {doc.get('error')!r}")
        seen_kinds.add((doc.get("command"), doc.get("result")))
    commands = {d["properties"]["command"].get("const") for k, d in schema["$defs"].items()
                if isinstance(d, dict) and "properties" in d and "command" in d["properties"]}
    missing = sorted(str(c) for c in commands - {c for c, _ in seen_kinds})
    if missing:
        failures.append(f"no document seen for: {', '.join(missing)}")
    results = {r for _, r in seen_kinds}
    for r in ("shown", "verified", "written", "refused", "not_applied", "error", "usage"):
        if r not in results:
            failures.append(f"no document with result {r!r}")
    for f in failures:
        print("FAIL", f)
    print(f"{len(docs)} documents, {len(seen_kinds)} command/result pairs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
