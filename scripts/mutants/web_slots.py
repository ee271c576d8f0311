"""The slots the page's mutants are judged in: each a scratch copy of the
tree with a browser build of its own (its module built once, the site put
together again for each mutant) and the browser suites' packages."""
import os
import re
import shutil

import scratch


def prepare(checkout, slot, files):
    """The slot brought up to date with the checkout, its site built and the
    suites' packages installed; gives the site's directory."""
    scratch.sync_tree(checkout, os.path.join(slot, "src"), files)
    os.makedirs(os.path.join(slot, "tmp"), exist_ok=True)
    site = build_site(slot, timeout=3600)
    if site is None:
        raise RuntimeError(f"the page does not build in {slot}")
    env = dict(os.environ, PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD="1", PUPPETEER_SKIP_DOWNLOAD="1")
    code, output, _, _ = scratch.run_group(
        ["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts", "--loglevel=error"],
        timeout=600, env=env, cwd=os.path.join(slot, "src", "web", "tests"))
    if code != 0:
        raise RuntimeError(f"npm ci failed in {slot}: {output[-2000:]}")
    return site


def restore_scripts(checkout, slot):
    """The page's scripts in the slot as the checkout has them (a command
    ended from outside may have left its mutant)."""
    site = os.path.join(checkout, "web", "site")
    for name in os.listdir(site):
        source = os.path.join(site, name)
        target = os.path.join(slot, "src", "web", "site", name)
        with open(source, "rb") as a:
            wanted = a.read()
        try:
            with open(target, "rb") as b:
                if b.read() == wanted:
                    continue
        except OSError:
            pass
        with open(target, "wb") as b:
            b.write(wanted)


def build_site(slot, timeout=600):
    """The site put together from the slot's sources; its directory, or
    None if the build refused them."""
    env = dict(os.environ, GOLF_WEB_BUILD=os.path.join(slot, "build-web"))
    code, output, timed_out, _ = scratch.run_group(
        [os.path.join(slot, "src", "scripts", "build-web.sh")], timeout=timeout, env=env)
    lines = output.strip().splitlines()
    if code != 0 or timed_out or not lines or not os.path.isdir(lines[-1]):
        return None
    return lines[-1]


def run_suite(slot, site, suite, timeout):
    """One browser suite against the site: ("passed" | "killed" | "timeout",
    the first test that failed)."""
    tmp = os.path.join(slot, "tmp")
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    mark = f"mutants-{os.getpid()}-{suite}"
    env = dict(os.environ, TMPDIR=tmp, GOLF_TEST_PROGRAM=mark)
    code, output, timed_out, _ = scratch.run_group(
        ["node", f"{suite}.test.mjs", site], timeout=timeout, env=env,
        cwd=os.path.join(slot, "src", "web", "tests"))
    scratch.end_leftovers(os.path.join(slot, "src"), f"GOLF_TEST_PROGRAM={mark}")
    shutil.rmtree(tmp, ignore_errors=True)
    if timed_out:
        return "timeout", "the suite's time ran out"
    if code == 0:
        return "passed", ""
    failed = re.search(r"^\s*not ok \d+ - (.*)$", output, re.MULTILINE)
    return "killed", failed.group(1).strip() if failed else f"exit {code}"
