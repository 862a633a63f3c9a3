# SPDX-License-Identifier: MIT
"""Runs one end-to-end module as one ctest entry:

    python3 run.py test_keys

unittest on its own exits 0 on "Ran 0 tests" and on "OK (skipped=N)", so a
module whose tests stopped being collected, or were skipped away, would
pass. Here a module passes only when every test it holds ran and passed.
The one exception is a test marked with harness.needs() whose need (zsh,
root) this machine lacks: outside CI the module then ends with status 77,
which ctest shows as not run; under CI, where scripts/install-deps has
installed everything, it fails."""

import importlib
import sys
import traceback
import unittest

from harness import NOT_HERE, under_ci

NOT_RUN = 77  # the module's SKIP_RETURN_CODE


def load(name):
    try:
        module = importlib.import_module(name)
    except Exception:  # any error of the module's own code, reported as a failure
        traceback.print_exc()
        return None
    return unittest.defaultTestLoader.loadTestsFromModule(module)


def verdict(name, result):
    """The exit status, with the reason on stderr when it is not 0."""
    if result.testsRun == 0:
        print("%s: ran no test" % name, file=sys.stderr)
        return 1
    unmarked = [(test, why) for test, why in result.skipped if not why.startswith(NOT_HERE)]
    for test, why in unmarked:
        print("%s: skipped %s (%s)" % (name, test.id(), why), file=sys.stderr)
    if unmarked or not result.wasSuccessful():
        return 1
    missing = sorted({why[len(NOT_HERE):] for _, why in result.skipped})
    if not missing:
        return 0
    for why in missing:
        print("%s: some tests could not run here: %s" % (name, why), file=sys.stderr)
    if under_ci():
        print("%s: under CI every test must run" % name, file=sys.stderr)
        return 1
    return NOT_RUN


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: run.py MODULE")
    name = sys.argv[1]
    suite = load(name)
    if suite is None:
        sys.exit(1)
    result = unittest.TextTestRunner(stream=sys.stderr, verbosity=2).run(suite)
    sys.exit(verdict(name, result))
