#!/usr/bin/env python3
"""Writes CMakePresets.json from the table below, where each build is said
once: its configure preset, and whether it has tests and a package. Every
build gets a build preset of its name; each with tests a test preset and a
workflow (configure, build, test) of its name; each with a package a
package preset. tools/lint.sh holds CMakePresets.json to what this writes.

    tools/presets.py > CMakePresets.json
"""
import json

# The hidden bases that the builds inherit.
BASES = [
    {"name": "base", "hidden": True,
     "binaryDir": "${sourceDir}/build/${presetName}",
     "cacheVariables": {"TOVIK_WERROR": "ON",
                        "CMAKE_EXPORT_COMPILE_COMMANDS": "ON",
                        "BUILD_TESTING": "ON"}},
    {"name": "optimised", "hidden": True, "inherits": "base",
     "cacheVariables": {"CMAKE_BUILD_TYPE": "Release"}},
    {"name": "debugging", "hidden": True, "inherits": "base",
     "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug",
                        "CMAKE_CXX_FLAGS_DEBUG": "-O0 -g -gdwarf-4"}},
]

NO_TESTS = {"BUILD_TESTING": "OFF"}


def toolchain(name):
    return "${sourceDir}/cmake/" + name + ".cmake"


# name, inherits, display name, cache variables, toolchain file, tests,
# package generator
BUILDS = [
    ("release", "optimised", "Optimised, statically linked",
     {"TOVIK_STATIC": "ON"}, None, True, None),
    ("musl", "optimised",
     "Optimised, static against musl: the binary that users get",
     {"CMAKE_CXX_COMPILER": "g++", "TOVIK_MUSL": "ON"}, None, True, "DEB"),
    ("program", "musl",
     "The program alone, as users get it: optimised, static against musl, "
     "no tests", NO_TESTS, None, False, "DEB"),
    ("debug", "debugging", "Unoptimised with debug information, for valgrind",
     {}, None, True, None),
    ("asan", "base", "AddressSanitizer and UndefinedBehaviorSanitizer",
     {"CMAKE_BUILD_TYPE": "Debug",
      "CMAKE_CXX_FLAGS": "-fsanitize=address,undefined "
                         "-fno-sanitize-recover=all -fno-omit-frame-pointer",
      "CMAKE_EXE_LINKER_FLAGS": "-fsanitize=address,undefined"},
     None, True, None),
    ("fuzz", "debugging",
     "libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer "
     "(clang)",
     {"CMAKE_CXX_COMPILER": "clang++",
      "CMAKE_CXX_FLAGS_DEBUG": "-O1 -g -gdwarf-4", "TOVIK_FUZZ": "ON"},
     None, True, None),
    ("coverage", "debugging",
     "Source-based line and branch coverage (clang), without asserts, which "
     "clang 14 miscounts",
     {"CMAKE_CXX_COMPILER": "clang++",
      "CMAKE_CXX_FLAGS": "-DNDEBUG -fprofile-instr-generate "
                         "-fcoverage-mapping -DTOVIK_COVERAGE",
      "CMAKE_EXE_LINKER_FLAGS": "-fprofile-instr-generate",
      "TOVIK_FUZZ": "ON"},
     None, True, None),
    ("aarch64", "optimised",
     "aarch64 (arm64), static, tests under qemu-aarch64-static",
     {}, toolchain("aarch64"), True, None),
    ("arm64-musl", "aarch64",
     "aarch64 (arm64), static against musl: the arm64 binary that users "
     "get, tests under qemu-aarch64-static",
     {"TOVIK_MUSL": "ON"}, None, True, None),
    ("arm64-program", "arm64-musl",
     "The arm64 program alone, for its package: static against musl, no "
     "tests", NO_TESTS, None, False, "DEB"),
    ("s390x", "optimised",
     "s390x (big-endian), static, tests under qemu-s390x-static",
     {}, toolchain("s390x"), True, None),
    ("i686", "optimised", "i686 (32-bit x86), static, tests run natively",
     {}, toolchain("i686"), True, None),
    ("windows", "optimised",
     "64-bit Windows (mingw-w64), static, tests under wine",
     {}, toolchain("windows"), True, "ZIP"),
    ("windows-program", "windows",
     "The Windows program alone, for its zip: no tests, so no wine",
     NO_TESTS, None, False, "ZIP"),
]

# What each build's test run adds to the test base.
TEST_ENVIRONMENT = {
    "coverage": {"LLVM_PROFILE_FILE":
                 "${sourceDir}/build/coverage/profiles/%m.profraw"},
}


def presets():
    configure = list(BASES)
    build = [{"name": "base", "hidden": True, "jobs": 2}]
    test = [{"name": "base", "hidden": True,
             "output": {"outputOnFailure": True},
             "execution": {"jobs": 2, "noTestsAction": "error"}}]
    workflow = []
    package = []
    for name, inherits, display, cache, chain, tests, generator in BUILDS:
        entry = {"name": name, "displayName": display, "inherits": inherits}
        if chain:
            entry["toolchainFile"] = chain
        if cache:
            entry["cacheVariables"] = cache
        configure.append(entry)
        build.append({"name": name, "inherits": "base",
                      "configurePreset": name})
        if tests:
            entry = {"name": name, "inherits": "base",
                     "configurePreset": name}
            if name in TEST_ENVIRONMENT:
                entry["environment"] = TEST_ENVIRONMENT[name]
            test.append(entry)
            workflow.append({"name": name, "steps": [
                {"type": step, "name": name}
                for step in ("configure", "build", "test")]})
        if generator:
            package.append({"name": name, "configurePreset": name,
                            "generators": [generator]})
    return {"version": 6,
            "cmakeMinimumRequired": {"major": 3, "minor": 25, "patch": 0},
            "configurePresets": configure, "buildPresets": build,
            "testPresets": test, "workflowPresets": workflow,
            "packagePresets": package}


print(json.dumps(presets(), indent=2))
