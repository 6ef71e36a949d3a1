# Thin wrappers: install what is missing, then CMake and CTest.
BUILD ?= build
JOBS ?= $(shell nproc)
SEED ?= 1337

.PHONY: run test deps configure build clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/make-run.sh $(BUILD) $(SEED)

clean:
	rm -rf $(BUILD)
