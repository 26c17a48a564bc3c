# SPDX-License-Identifier: GPL-3.0-or-later
# Two commands on a fresh Debian 12 machine: `make run` and `make test`.

BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
# Seconds each fuzz target runs in `make test`.
FUZZ_SECONDS ?= 40
# Where `make deb` puts the Debian package.
DEB_DIR ?= build-deb
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMO_WERROR=ON
VELLUMO := $(BUILD_DIR)/src/apps/vellumo/vellumo

.PHONY: all deps configure build run test unit-tests fuzz-build fuzz-smoke bench deb clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display found. To run Vellumo without one, start it under a virtual X server:"; \
		echo "    xvfb-run -a -s '-screen 0 1600x1000x24' $(VELLUMO)"; \
		exit 1; \
	fi
	$(VELLUMO)

unit-tests: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -LE 'bench|fuzz' -j2

test: unit-tests fuzz-smoke

fuzz-build: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
		CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DVELLUMO_FUZZ=ON -DVELLUMO_BUILD_UI=OFF -DVELLUMO_BUILD_TESTS=OFF -DVELLUMO_BUILD_BENCH=OFF \
			-DVELLUMO_FUZZ_SECONDS=$(FUZZ_SECONDS); \
	fi
	cmake --build $(FUZZ_DIR)

fuzz-smoke: fuzz-build
	cd $(FUZZ_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L fuzz -j2

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && QT_QPA_PLATFORM=offscreen "$$b"; done

# The Debian package, built by debhelper from debian/ in a temporary copy of the tree.
deb: deps
	scripts/build-deb $(DEB_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(DEB_DIR)
