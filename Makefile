# Front door: `make run` builds everything and starts the main program,
# `make test` builds everything and runs every test.
BUILD     ?= build
SAN_BUILD ?= build-san
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local

.PHONY: all deps configure run test unit-san docs readme bench fuzz install package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The designer on a copy of the bundled example, so saving never touches the sources.
run: all
	@mkdir -p $(BUILD)/play && cp -n examples/*.pan $(BUILD)/play/
	cd $(BUILD)/play && $(abspath $(BUILD))/designer/tarvex welcome

test: all unit-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# HTML renders of the example panels, in $(BUILD)/docs/examples/.
docs: configure
	cmake --build $(BUILD) -j $(JOBS) --target docs

# The panel pictures in README.md, as vistrel --render draws them.
readme: all
	python3 tools/readme_renders.py --vistrel $(BUILD)/viewer/vistrel README.md

# The unit and end-to-end tests again with everything built under
# AddressSanitizer and UndefinedBehaviorSanitizer.
unit-san: deps
	@[ -f $(SAN_BUILD)/build.ninja ] || cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DPANEL_SANITIZE=address,undefined
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L "unit|e2e"

# The Google Benchmark programs, then the side-by-side run against dialog
# --form and a program on ncurses' form library (bench/compare.py), then the
# independent harness beside the repository (bench/peerbench.sh).
BENCH_RUNS ?= 20
PEERBENCH_RUNS ?= 6
bench: deps
	@command -v dialog >/dev/null 2>&1 || { s=""; [ "$$(id -u)" -eq 0 ] || s=sudo; \
	  $$s apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$s apt-get install -y -qq dialog; }
	@[ -f $(BENCH_BUILD)/build.ninja ] || cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DPANEL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/panel_bench
	$(BENCH_BUILD)/bench/panel_library_bench
	python3 bench/compare.py --build $(BENCH_BUILD) --runs $(BENCH_RUNS)
	bench/peerbench.sh $(BENCH_BUILD)/viewer/vistrel $(PEERBENCH_RUNS)

# libFuzzer targets (clang, ASan and UBSan), all at once for FUZZ_SECONDS; prints
# each one's executions per second.
fuzz: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANEL_FUZZ=ON -DPANEL_TESTS=OFF -DPANEL_SANITIZE=address,undefined
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Honours PREFIX and DESTDIR.
install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# Debian packages of the build, in $(BUILD)/package: panelkit (the programs)
# and libpanelkit-dev (archive, header, pkg-config and CMake files).
package: all
	cpack --config $(BUILD)/CPackConfig.cmake -B $(abspath $(BUILD))/package

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
