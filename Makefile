# Thin wrappers: install what is missing, then CMake and CTest.
BUILD ?= build
JOBS ?= $(shell nproc)
SEED ?= 1337
# What make run runs, and what the tests run besides the test binary.
PROGRAMS = garagegen vxlpreview vxlcheck

.PHONY: run test designs deps test-deps configure build clean

deps:
	@bash scripts/install-deps.sh

# The tests also run python3 (any on the path will do), which make run does not need, and the
# page's tests a headless Chromium (any named by GARAGEGEN_CHROMIUM or on the path will do).
test-deps:
	@command -v python3 >/dev/null 2>&1 || bash scripts/install-deps.sh python3
	@[ -n "$${GARAGEGEN_CHROMIUM:-}" ] || command -v chromium-headless-shell >/dev/null 2>&1 || \
		command -v chromium >/dev/null 2>&1 || bash scripts/install-deps.sh chromium-headless-shell

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# Everything, the benchmarks included.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: configure test-deps
	@cmake --build $(BUILD) -j $(JOBS) --target garagegen_tests $(PROGRAMS)
	@bash scripts/run-tests.sh $(BUILD) $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	@bash scripts/make-run.sh $(BUILD) $(SEED)

# The contact sheet of the varied designs in the README: twelve seeds' garages.
designs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target make_design_sheet
	@mkdir -p docs
	@$(BUILD)/make_design_sheet docs/designs.png 1 2 3 4 5 6 7 8 9 10 11 12
	@echo "wrote docs/designs.png"

clean:
	rm -rf $(BUILD)
