# Front end: `make run` builds and runs ordoparam on the bundled example,
# `make test` builds and runs every test, `make fuzz` runs every fuzz program
# for FUZZ_SECONDS each.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# What `build` builds, and what `test` hands to ctest besides the jobs.
TARGET     ?= all
TEST_ARGS  ?=

.PHONY: deps build run test asan tsan tsan-threads fuzz clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(TARGET)

EXAMPLE_DB := $(BUILD)/example.db

# Exports the example database, built anew from its SQL script.
run: build
	@rm -f $(EXAMPLE_DB)
	@sqlite3 $(EXAMPLE_DB) < tools/ordoparam/examples/example.sql
	$(BUILD)/tools/ordoparam/ordoparam --db-type sqlite --db $(EXAMPLE_DB) --mode export

test: build
	@scripts/run-tests $(BUILD) $(JOBS) $(TEST_ARGS)

# The sanitizer builds carry line tables only: enough for their reports, and
# quicker to compile and link than full debug information.
SAN_DEBUG := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1

asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_ARGS="-DYSAN=address,undefined $(SAN_DEBUG)"

tsan:
	@TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan-qt.supp die_after_fork=0" \
		$(MAKE) --no-print-directory test BUILD=build-tsan CMAKE_ARGS="-DYSAN=thread $(SAN_DEBUG)"

# Only the tests of code that runs on several threads (CTest label "threads":
# the ODBC wrapper, the protocol stack, the log sources, session and window),
# with only their programs built.
tsan-threads:
	@$(MAKE) --no-print-directory tsan TARGET=tests_threads TEST_ARGS="-L threads"

# Fuzz programs: clang with ASan, UBSan and libFuzzer, in a build of their own,
# file by file: a source that compiles only after another's includes in the
# same unit of the other builds fails here.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 30

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DYFUZZ=ON -DYSAN=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-asan build-tsan $(FUZZ_BUILD)
