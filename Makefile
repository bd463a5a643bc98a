# The front door. `make play` builds and runs the game; `make test` builds and
# runs every test, then the tests again under AddressSanitizer and UBSan.
# Both install whatever Debian packages are missing first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60

.PHONY: play test build configure deps bench fuzz clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what playing needs: the program and its data tree.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nimble-shrew assets
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: the game needs a graphical desktop (DISPLAY is not set)."; exit 1; fi
	@cd $(BUILD) && ./nimble-shrew

test: build
	@bash scripts/run-tests.sh $(BUILD) $(ASAN_BUILD) $(JOBS)

bench: build
	@$(BUILD)/bench/score_bench
	@$(BUILD)/bench/soak_bench
	@$(BUILD)/bench/score_server_bench
	@$(BUILD)/bench/score_pages_bench
	@$(BUILD)/bench/score_attack_bench
	@bash scripts/with-display.sh $(BUILD)/bench/sprite_bench
	@bash scripts/with-display.sh bash scripts/engine-bench.sh $(BUILD)

# Every libFuzzer target (built with clang) for FUZZ_SECONDS each; what they
# find stays in $(BUILD)/fuzz-corpus and $(BUILD)/fuzz-findings.
fuzz: configure
	@bash scripts/run-fuzz.sh $(BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
