# Vantor: `make run` opens the program, `make test` runs every test.
# Both install the Debian packages that are missing first.

BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test unit deps deps-test clean

all: build

deps:
	@scripts/deps.sh build

deps-test:
	@scripts/deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/vantor

test: deps-test $(BUILD)/build.ninja
	cmake --build $(BUILD)
	scripts/xrun.sh ctest --test-dir $(BUILD) --output-on-failure

clean:
	rm -rf $(BUILD)
