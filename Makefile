# Two commands for a fresh Debian machine: `make run` and `make test`.
# Every target first installs what is missing (scripts/install-deps.sh).

JOBS      ?= $(shell nproc)
BUILD     ?= build
FUZZ_SECONDS ?= 60
CMAKE_ARGS ?=

.PHONY: all deps configure build run test asan tsan fuzz bench screenshots clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/benirama

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The non-GUI suites under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBENIRAMA_SANITIZE=address -DBENIRAMA_GUI=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The non-GUI suites (the playback engine among them) under ThreadSanitizer.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DBENIRAMA_SANITIZE=thread -DBENIRAMA_GUI=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

# libFuzzer targets of the outside-file parsers, each run for FUZZ_SECONDS.
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
	  -DBENIRAMA_FUZZ=ON -DBENIRAMA_TESTS=OFF -DBENIRAMA_GUI=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBENIRAMA_BENCH=ON -DBENIRAMA_TESTS=OFF -DBENIRAMA_GUI=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash scripts/run-bench.sh build-bench

# PNG pictures of a sample song in both score layouts, in $(BUILD)/screenshots/.
screenshots: build
	@cmake --build $(BUILD) --target make_song
	@bash scripts/screenshots.sh $(BUILD)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench
