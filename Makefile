# Thin wrapper over CMake + Ninja. `make test` is what CI runs.
BUILD_DIR ?= build
SAN_DIR   ?= build-sanitize
TSAN_DIR  ?= build-tsan
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build test test-sanitize test-tsan fuzz run bench install clean

all: build

deps:
	@scripts/install-deps

# make and CI hold the code to no warnings at all; a plain CMake build does not (UDV_WERROR).
configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUDV_WERROR=ON $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUDV_SANITIZE=ON -DUDV_BUILD_BENCH=OFF -DUDV_WERROR=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)
	@cd $(SAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The tests that run threads or other processes, built with ThreadSanitizer. Qt is not built
# for it: what Qt's own threads do inside Qt (its image scaling pool) is left unchecked, while
# every lock and thread start stays visible, so races in this project's code are still found.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUDV_TSAN=ON -DUDV_BUILD_BENCH=OFF -DUDV_WERROR=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target threaded_tests
	@cd $(TSAN_DIR) && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
	  ctest --output-on-failure -j $(JOBS) -L threads

# Every fuzz target under libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer) for
# FUZZ_SECONDS each; `make fuzz FUZZ_SECONDS=10` is the short run CI makes.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUDV_FUZZ=ON -DUDV_BUILD_UI=OFF -DUDV_BUILD_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

# The main job: see README.md for what it runs at this stage.
run: build
	@scripts/run

bench: build
	@scripts/bench $(BUILD_DIR)

install: build
	@cmake --install $(BUILD_DIR) --prefix $(or $(PREFIX),/usr/local)

clean:
	@rm -rf $(BUILD_DIR) $(SAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
