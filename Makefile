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
	dbus-daemon libglib2.0-bin locales shared-mime-info faketime

.PHONY: run test deps ui build native-test ui-test e2e-test

deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing="$$missing nodejs npm"; fi; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# npm ci only when the lock file changed since the last install.
%/node_modules/.installed: %/package-lock.json
	cd $* && npm ci --no-audit --no-fund
	touch $@

ui: deps ui/node_modules/.installed
	cd ui && npm run build

build: deps ui typst-worker/node_modules/.installed
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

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

test: native-test ui-test e2e-test

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)."; \
		echo "Start it from a desktop session, or try it headless: xvfb-run $(BUILD_DIR)/ledgrin"; \
		exit 1; \
	fi
	$(BUILD_DIR)/ledgrin
