# `make run` builds everything and starts the program; `make test` builds
# everything and runs every test. Both install what is missing first.

SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

APT_PACKAGES := build-essential cmake pkg-config git ca-certificates \
	libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev uuid-dev libbrotli-dev \
	libgtk-3-dev libwebkit2gtk-4.1-dev googletest libgtest-dev \
	xvfb xauth webkit2gtk-driver poppler-utils xdg-utils fonts-dejavu-core

.PHONY: run test deps ui build native-test ui-test

deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing="$$missing nodejs npm"; fi; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

# npm ci only when the lock file changed since the last install.
ui/node_modules/.installed: ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund
	touch $@

ui: deps ui/node_modules/.installed
	cd ui && npm run build

build: deps ui
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j$(JOBS)

native-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

ui-test: deps ui/node_modules/.installed
	cd ui && npx vitest run --reporter=default --reporter=json --outputFile=../$(BUILD_DIR)/vitest.json
	@node -e 'const r=require("./$(BUILD_DIR)/vitest.json"); console.log(`vitest: $${r.numPassedTests} passed, $${r.numFailedTests} failed`)'

test: native-test ui-test

run: build
	@echo "The window is not built yet: this build holds the native core and its tests."
