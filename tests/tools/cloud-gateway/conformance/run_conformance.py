#!/usr/bin/env python3
"""Runs conformance.cjs (the service's official JavaScript client, a pinned version installed with npm
into the build folder) against the local cloud gateway over a throwaway PostgreSQL.

Exit code 77 (shown as skipped) when node, npm, the package or PostgreSQL cannot be had here."""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys

PACKAGE = "@supabase/supabase-js"
VERSION = "2.120.0"
SKIP = 77


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def node_flags(node):
    """The flags that give node a WebSocket (built in from 22, behind a flag on 20 and 21)."""
    probe = "process.exit(typeof WebSocket === 'undefined' ? 1 : 0)"
    for flags in ([], ["--experimental-websocket"]):
        if subprocess.run([node, *flags, "-e", probe], capture_output=True).returncode == 0:
            return flags
    return None


def install(npm, folder):
    manifest = os.path.join(folder, "node_modules", *PACKAGE.split("/"), "package.json")
    try:
        with open(manifest, encoding="utf-8") as f:
            if json.load(f).get("version") == VERSION:
                return os.path.dirname(manifest)
    except (OSError, ValueError):
        pass
    os.makedirs(folder, exist_ok=True)
    result = subprocess.run([npm, "install", "--prefix", folder, "--no-audit", "--no-fund", "--no-save",
                             "--loglevel=error", f"{PACKAGE}@{VERSION}"], capture_output=True, text=True, timeout=240)
    if result.returncode != 0 or not os.path.exists(manifest):
        skip(f"npm could not install {PACKAGE}@{VERSION}: {result.stderr.strip()[-400:]}")
    return os.path.dirname(manifest)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gateway", required=True)
    parser.add_argument("--migrations", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)

    node, npm = shutil.which("node"), shutil.which("npm")
    if not node or not npm:
        skip("node or npm is not installed")
    flags = node_flags(node)
    if flags is None:
        skip("this node has no WebSocket (node 20 or later is needed)")
    package = install(npm, os.path.join(args.work, "node_modules-conformance"))

    gateway = subprocess.Popen([args.gateway, "--throwaway", args.migrations, "--port", "0",
                                "--storage", os.path.join(args.work, "conformance-objects"),
                                "--mail", os.path.join(args.work, "conformance-mail")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    settings = {}
    try:
        for line in gateway.stdout:
            if "=" in line and not line.startswith("#"):
                name, value = line.strip().split("=", 1)
                settings[name] = value
            if "VK_CLOUD_KEY" in settings:
                break
        if "VK_CLOUD_URL" not in settings or "VK_CLOUD_KEY" not in settings:
            gateway.wait(timeout=30)
            error = gateway.stderr.read()
            if "initdb not found" in error or "no \"postgres\" user" in error:
                skip(error.strip())
            print(f"the gateway did not start: {error}")
            return 1
        env = dict(os.environ, VK_SUPABASE_JS=package, VK_CLOUD_URL=settings["VK_CLOUD_URL"], VK_CLOUD_KEY=settings["VK_CLOUD_KEY"])
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "conformance.cjs")
        result = subprocess.run([node, *flags, script], env=env, timeout=240).returncode
    finally:
        if gateway.poll() is None:
            gateway.send_signal(signal.SIGTERM)
            try:
                gateway.wait(timeout=30)
            except subprocess.TimeoutExpired:
                gateway.kill()
                gateway.wait()
    # The gateway stops cleanly too (no crash, nothing left behind the sanitizers would report).
    if gateway.returncode != 0:
        print(f"the gateway ended with {gateway.returncode}: {gateway.stderr.read()[-4000:]}")
        return 1
    return result


if __name__ == "__main__":
    sys.exit(main())
