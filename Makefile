# Front door: `make run` builds everything and starts the main program,
# `make test` builds everything and runs every test.
BUILD     ?= build
SAN_BUILD ?= build-san
CMAKE_GEN := -G Ninja
JOBS      ?= $(shell nproc)

.PHONY: all deps configure run test unit-san bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: all
	cd examples && $(abspath $(BUILD))/viewer/vistrel welcome

test: all unit-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
unit-san: deps
	@[ -f $(SAN_BUILD)/build.ninja ] || cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DPANEL_SANITIZE=address,undefined
	cmake --build $(SAN_BUILD) -j $(JOBS) --target unit_tests
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L unit

bench: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake -S . -B $(BUILD) -DPANEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/panel_bench

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
