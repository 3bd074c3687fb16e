# Ruvo: `make run` builds and starts the editor, `make test` builds and runs every test suite.
# Both install what is missing first (Debian packages, then npm packages from package-lock.json).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# `make install`: a per-user install by default; DESTDIR stages it elsewhere.
PREFIX ?= $(HOME)/.local
DESTDIR ?=

.PHONY: all deps npm ui backend build run install install-files test test-backend test-ui test-e2e bench clean

all: build

deps:
	@./scripts/install-deps.sh

# npm ci only when the lock file changed since the last install.
node_modules/.package-lock.json: package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

npm: deps
	@if [ -f package-lock.json ]; then $(MAKE) --no-print-directory node_modules/.package-lock.json; fi

ui: npm
	@if [ -f package.json ]; then npm run --silent build; fi

backend: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: ui
	@$(MAKE) --no-print-directory backend

run: build
	./$(BUILD_DIR)/ruvo

install: build
	@$(MAKE) --no-print-directory install-files

# Installs what is already built: the executable, the desktop entry and the icon.
install-files:
	@scripts/install.sh "$(BUILD_DIR)" "$(PREFIX)" "$(DESTDIR)"

test-backend:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-ui:
	@if [ -f package.json ]; then npm test; fi

test-e2e:
	@if [ -x tests/e2e/run.sh ]; then tests/e2e/run.sh; fi

test: build
	@$(MAKE) --no-print-directory -k test-backend test-ui test-e2e

bench: build
	@if [ -x bench/run.sh ]; then bench/run.sh; fi

clean:
	rm -rf $(BUILD_DIR) dist
