# vilo: `make demo` runs it, `make check` runs every test (in the normal build, in one without the
# window host and under the sanitizers), `make bench` the benchmarks, `make fuzz`
# the fuzzers for longer, `make install` installs it (under PREFIX, /usr/local by default; DESTDIR
# is honoured) and `make package` makes a Debian package and tests it.
# Each target first installs the Debian packages that are missing.

BUILD     ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
HEADLESS_BUILD ?= build-headless
WEB_BUILD ?= build-web
WINDOWS_BUILD ?= build-windows
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

# What building and running vilo needs (`make demo`), and what the tests, the sanitizer build, the
# benchmarks and the package's checks need on top (every other target).
DEMO_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libgif-dev
TEST_PACKAGES = clang clang-format libclang-rt-14-dev libgtest-dev libbenchmark-dev xvfb xauth \
           xdotool imagemagick x11-utils libimagequant-dev libvips-dev desktop-file-utils appstream \
           groff-base man-db file dpkg-dev lintian shared-mime-info xfonts-shinonome \
           xfonts-unifont $(NODE_PACKAGES)
PACKAGES = $(DEMO_PACKAGES) $(TEST_PACKAGES)

# The WebAssembly build's toolchain (`make web`): clang, wasm-ld and the C and C++ libraries for
# wasm32-wasi of one LLVM version, binaryen's wasm-opt, node and npm for the page's packages and
# tests, chromium for the page's tests. npm is asked for only where node came without it; the
# native tests lint the page's JavaScript with them too.
NODE_PACKAGES = nodejs $(shell command -v npm >/dev/null 2>&1 || echo npm)
WEB_LLVM ?= 14
WEB_PACKAGES = clang-$(WEB_LLVM) lld-$(WEB_LLVM) wasi-libc libc++-$(WEB_LLVM)-dev-wasm32 \
               libc++abi-$(WEB_LLVM)-dev-wasm32 libclang-rt-$(WEB_LLVM)-dev-wasm32 binaryen chromium \
               libimagequant-dev dpkg-dev $(NODE_PACKAGES)

# The Windows build's toolchain (`make windows`): Debian's mingw-w64 (gcc with posix threads),
# its zlib, and wine to run what it builds. dpkg-dev fetches giflib's source.
WINDOWS_PACKAGES = mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev \
                   libgif-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PREFIX ?= /usr/local

.PHONY: all deps demo-deps configure build demo check test sanitize headless fuzz bench format clean install \
        package web-deps web web-serve web-check windows-deps windows windows-check

all: build

# Installs those of the packages named that are missing.
define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

# The page's npm packages too, as the committed lock file names them (eslint for the lint tests).
deps:
	$(call install_missing,$(PACKAGES))
	@[ web/node_modules/.package-lock.json -nt web/package-lock.json ] || (cd web && npm ci --no-audit --no-fund)

demo-deps:
	$(call install_missing,$(DEMO_PACKAGES))

web-deps:
	$(call install_missing,$(WEB_PACKAGES))

windows-deps:
	$(call install_missing,$(WINDOWS_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_WERROR=ON -DVILO_TESTS=ON -DVILO_PICTURE=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The main job: the demo scripts (remade by tools/make_demo.py) grow hair on the sample head in a
# window; where no window can open (no display, or one that does not answer) they play headless and
# the picture goes to demo.png. Only vilo is built, without the tests and vilo-picture, so only
# what vilo needs is installed. vilo ends with status 1 when the program ends; any other status
# fails the target.
DEMO_SCRIPTS = $(sort $(wildcard samples/demo*.hai))
DEMO_VILO = $(if $(filter /%,$(BUILD)),,./)$(BUILD)/vilo
demo: demo-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_WERROR=ON -DVILO_TESTS=OFF -DVILO_PICTURE=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vilo
	@status=2; : > $(BUILD)/demo-stderr.txt; \
	if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(DEMO_VILO) --drive A=assets/samples $(DEMO_SCRIPTS) 2>$(BUILD)/demo-stderr.txt; status=$$?; \
	  cat $(BUILD)/demo-stderr.txt >&2; \
	fi; \
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] || \
	   { [ $$status = 2 ] && grep -q '^vilo: no display available' $(BUILD)/demo-stderr.txt; }; then \
	  echo "No display: playing the demo headless."; \
	  $(DEMO_VILO) --headless --drive A=assets/samples --screenshot demo.png $(DEMO_SCRIPTS); status=$$?; \
	  [ $$status = 1 ] && echo "The grown picture is in $(CURDIR)/demo.png."; \
	fi; \
	if [ $$status != 1 ]; then echo "The demo failed: vilo exited with status $$status." >&2; exit 1; fi; \
	echo "To start the editor: $(DEMO_VILO) --drive A=assets/samples"; \
	echo "(F7, then A:HEAD and RETURN, loads the sample face; $(DEMO_VILO) --help lists the keys.)"

# The real-window test runs on its own: it waits for frames of a real clock. The package is made
# and tried out here too (and by `make package`), not in the sanitizer build.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE window && ctest --output-on-failure -L window

# The same tests built with clang under the address and undefined-behaviour sanitizers.
sanitize: deps
	CXX=clang++ cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVILO_WERROR=ON -DVILO_SANITIZE=ON -DVILO_FUZZ=ON -DVILO_TESTS=ON -DVILO_PICTURE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'window|package' && ctest --output-on-failure -L window

# vilo built without the window host (no SDL), and every test that needs no window run on it.
headless: deps
	cmake -S . -B $(HEADLESS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_WERROR=ON -DVILO_WINDOW=OFF -DVILO_TESTS=ON -DVILO_PICTURE=ON $(CMAKE_FLAGS)
	cmake --build $(HEADLESS_BUILD) -j $(JOBS)
	cd $(HEADLESS_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'window|package'

check: test headless sanitize web-check

# vilo in WebAssembly and the page (build-web/site/): the machine, the program and the hosts of
# the native vilo cross-compiled with the wasm32-wasi toolchain; the page's packages from npm as
# the committed lock file names them; the app's icons from the native build's make_icons.
web: web-deps configure
	cmake --build $(BUILD) -j $(JOBS) --target icons
	cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
	    -DVILO_WASM_CLANG_VERSION=$(WEB_LLVM) -DCMAKE_BUILD_TYPE=MinSizeRel -DVILO_WERROR=ON \
	    -DVILO_NATIVE_BUILD=$(abspath $(BUILD)) $(CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# The page on http://localhost:8098/ with the cross-origin isolation headers (the worker build).
WEB_PORT ?= 8098
web-serve: web
	node web/tools/serve.mjs --port $(WEB_PORT) $(WEB_BUILD)/site

# vilo.exe for 64-bit Windows (build-windows/), cross-compiled with mingw-w64: headless only, for
# now. It runs under wine: wine $(WINDOWS_BUILD)/vilo.exe --headless ...
windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_WERROR=ON -DVILO_WINDOW=OFF -DVILO_PICTURE=OFF \
	    -DVILO_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target vilo

# The Windows tests under wine: the program's goldens and the demo against the native build's.
windows-check: build windows
	cmake -S . -B $(WINDOWS_BUILD) -DVILO_NATIVE_BUILD=$(abspath $(BUILD))
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) -L windows

# The web tests: the program's goldens through the wasm build under node, the page in chromium.
# They compare with the native build's vilo and png_diff.
web-check: build web
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS) -L web

# The fuzzers, each for FUZZ_SECONDS, over its seed corpus; what they find is kept in the
# sanitizer build's fuzz-corpus folder.
FUZZ_SECONDS ?= 300
fuzz: sanitize
	@for f in $(SAN_BUILD)/tests/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); name=$${name#fuzz_}; \
	  mkdir -p $(SAN_BUILD)/fuzz-corpus/$$name; seeds=tests/fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 $(SAN_BUILD)/fuzz-corpus/$$name $$seeds || exit 1; \
	done

bench: deps web
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVILO_BENCH=ON -DVILO_TESTS=OFF -DVILO_PICTURE=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./bench/run_benchmarks.sh $(BENCH_BUILD) $(WEB_BUILD)/site

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, made by CPack into $(BUILD)/packages and tried out unpacked in a throw-away
# root.
package: build
	cd $(BUILD) && ctest --output-on-failure -L package
	@echo "The package: $$(ls $(CURDIR)/$(BUILD)/packages/*.deb)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(HEADLESS_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)
