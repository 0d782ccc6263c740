# `make run` builds everything and starts the program; `make test` builds
# everything and runs every test. Both install what is missing first.

SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

APT_PACKAGES := build-essential cmake pkg-config git ca-certificates \
	libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev uuid-dev libbrotli-dev \
	libgtk-3-dev libwebkit2gtk-4.1-dev libegl-dev googletest libgtest-dev \
	xvfb xauth webkit2gtk-driver xdotool xclip poppler-utils xdg-utils fonts-dejavu-core \
	dbus-daemon libglib2.0-bin locales shared-mime-info faketime sqlite3

.PHONY: run test deps ui build native-test ui-test e2e-test bench-build bench-check

# One question to dpkg for all of them, so that a build with nothing missing
# spends no time here.
deps:
	@installed=" $$(dpkg-query -W -f='$${Package}=$${Status}\n' $(APT_PACKAGES) 2>/dev/null | sed -n 's/=install ok installed$$//p' | tr '\n' ' ') "; \
	missing=$$(for p in $(APT_PACKAGES); do [[ "$$installed" == *" $$p "* ]] || echo $$p; done); \
	if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing="$$missing nodejs npm"; fi; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# npm ci only when the lock file changed since the last install.
%/node_modules/.installed: %/package-lock.json
	cd $* && npm ci --no-audit --no-fund
	touch $@

# The page (dist/) is built again only when one of its inputs is newer than its
# last build, or a file of it came or went (the list of its files, rewritten
# only when it differs, is an input too), or dist/ is gone. Left alone, dist/
# gives CMake nothing to embed again.
PAGE_FILES := $(shell find ui/src ui/public -type f | LC_ALL=C sort) \
	ui/index.html ui/package.json ui/package-lock.json ui/tsconfig.json ui/vite.config.ts
PAGE_LIST := ui/node_modules/.page-files
PAGE_BUILT := ui/node_modules/.page-built

$(PAGE_LIST): ui/node_modules/.installed FORCE
	@printf '%s\n' $(PAGE_FILES) | cmp -s - $@ || printf '%s\n' $(PAGE_FILES) >$@

$(PAGE_BUILT): ui/node_modules/.installed $(PAGE_LIST) $(PAGE_FILES) $(if $(wildcard dist/index.html),,FORCE)
	cd ui && npm run build
	touch $@

ui: deps $(PAGE_BUILT)

# Configured once; from then on the build runs CMake again itself when a
# CMakeLists.txt or a folder it lists changed.
$(BUILD_DIR)/CMakeFiles/TargetDirectories.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps ui typst-worker/node_modules/.installed $(BUILD_DIR)/CMakeFiles/TargetDirectories.txt
	cmake --build $(BUILD_DIR) -j$(JOBS)

FORCE:

native-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# The import boundaries and naming of the page (eslint.config.js), then its unit tests.
ui-test: deps ui/node_modules/.installed
	cd ui && npm run lint
	cd ui && npx vitest run --reporter=default --reporter=json --outputFile=../$(BUILD_DIR)/vitest.json
	@node -e 'const r=require("./$(BUILD_DIR)/vitest.json"); console.log(`vitest: $${r.numPassedTests} passed, $${r.numFailedTests} failed`)'

# The real program under a private X server, driven by WebKitWebDriver.
e2e-test: build tests/e2e/node_modules/.installed
	tests/e2e/run.sh $(BUILD_DIR)/ledgrin

# Every benchmark builds (first, so a build that broke fails at once), and each
# that runs in a few seconds runs its shortest form once after the tests
# (bench/startup: one round), so a benchmark that no longer builds or starts
# fails the suite. No figure is read: a benchmark is not a test. bench/pages,
# bench/invoice_list and ledgrin_bench take too long to run here.
BENCH_TARGETS := ledgrin_frame_alone ledgrin_bench reports_bench pdf_bench page_data
BENCH_RUNS := "bench/startup 1 $(BUILD_DIR)/ledgrin" "bench/pdf $(BUILD_DIR)" "$(BUILD_DIR)/bench/reports_bench 1"
bench-build: build
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(BENCH_TARGETS)

bench-check: bench-build tests/e2e/node_modules/.installed
	@for run in $(BENCH_RUNS); do \
		$$run >$(BUILD_DIR)/bench-check.log 2>&1 || { tail -n 30 $(BUILD_DIR)/bench-check.log; echo "bench-check: $$run failed"; exit 1; }; \
		echo "bench-check: $$run ran"; \
	done

test: bench-build native-test ui-test e2e-test bench-check

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)."; \
		echo "Start it from a desktop session, or try it headless: xvfb-run $(BUILD_DIR)/ledgrin"; \
		exit 1; \
	fi
	$(BUILD_DIR)/ledgrin
