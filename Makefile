# vilo: `make demo` runs it, `make check` runs every test (in the normal build, in one without the
# window host and under the sanitizers), `make bench` the benchmarks, `make fuzz`
# the fuzzers for longer, `make install` installs it (under PREFIX, /usr/local by default; DESTDIR
# is honoured) and `make package` makes a Debian package and tests it.
# Each target first installs the Debian packages that are missing.

BUILD     ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
HEADLESS_BUILD ?= build-headless
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

# What building and running vilo needs (`make demo`), and what the tests, the sanitizer build, the
# benchmarks and the package's checks need on top (every other target).
DEMO_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libgif-dev
TEST_PACKAGES = clang clang-format libclang-rt-14-dev libgtest-dev libbenchmark-dev xvfb xauth \
           xdotool imagemagick x11-utils libimagequant-dev libvips-dev desktop-file-utils appstream \
           groff-base man-db file dpkg-dev lintian shared-mime-info xfonts-shinonome \
           xfonts-unifont
PACKAGES = $(DEMO_PACKAGES) $(TEST_PACKAGES)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PREFIX ?= /usr/local

.PHONY: all deps demo-deps configure build demo check test sanitize headless fuzz bench format clean install package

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

deps:
	$(call install_missing,$(PACKAGES))

demo-deps:
	$(call install_missing,$(DEMO_PACKAGES))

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

check: test headless sanitize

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

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVILO_BENCH=ON -DVILO_TESTS=OFF -DVILO_PICTURE=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./bench/run_benchmarks.sh $(BENCH_BUILD)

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
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(HEADLESS_BUILD)
