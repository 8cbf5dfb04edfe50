# Vantor: `make run` opens the program, `make test` runs every test.
# Both install the Debian packages that are missing first.
# `make install` (PREFIX=/usr/local, DESTDIR honoured), `make uninstall` and
# `make package` (a Debian package, checked by lintian) install and package it.

BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=
# Tests run side by side, as many at once as there are cores; each GUI test
# has a virtual screen of its own (see tests/CMakeLists.txt).
TEST_JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(TEST_JOBS)
PREFIX ?= /usr/local
DESTDIR ?=
# The suppressions name the system libraries whose memory lives as long as the
# process. Stacks are taken the fast way, by frame pointers, so a stack may
# end inside a system library built without them; it always holds the caller
# of malloc, the frame a library's suppression matches. The tests of the pure
# rules (no GTK) run in one process under the sanitizers (the plain pass runs
# each as a test of its own).
SANITIZER_ENV := LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0

.PHONY: all build run test check test-plain test-plain-gui test-sanitize test-fuzz fuzz bench bench-many deps \
	deps-test deps-fuzz deps-bench clean install uninstall package deps-package

all: build

deps:
	@scripts/deps.sh build

deps-test:
	@scripts/deps.sh test

deps-fuzz:
	@scripts/deps.sh fuzz

deps-bench:
	@scripts/deps.sh bench

deps-package:
	@scripts/deps.sh package

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON $(CMAKE_FLAGS)

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/vantor

# The layout of the tree first (formatting, the folders' one-way includes);
# then every test once: the rules' unit tests in the build as users get it and
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the GUI and
# end-to-end tests under the sanitizers alone (a sanitizer report fails the
# run), the install and the package from the build as users get it. Then a
# short fuzz pass over the rules library. The GUI tests of the plain build run
# with make test-plain-gui.
test: deps-test
	$(MAKE) --no-print-directory check test-plain test-sanitize test-fuzz

check:
	scripts/check-tree.sh

test-plain: $(BUILD)/build.ninja
	cmake --build $(BUILD)
	$(CTEST) --test-dir $(BUILD) -L 'unit|plain|bench'

test-plain-gui: $(BUILD)/build.ninja
	cmake --build $(BUILD)
	$(CTEST) --test-dir $(BUILD) -LE 'unit|plain|bench'

test-sanitize: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD)
	$(SANITIZER_ENV) $(ASAN_BUILD)/tests/unit_tests --gtest_brief=1
	$(SANITIZER_ENV) $(CTEST) --test-dir $(ASAN_BUILD) -LE 'unit|plain|bench'

# The committed seeds of every fuzz target, then FUZZ_SECONDS (default 5) of
# fuzzing each; the inputs it adds are dropped at the next run.
test-fuzz: deps-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)
	rm -rf $(FUZZ_BUILD)/test-corpus
	fuzz/run.sh $(FUZZ_BUILD) $(or $(FUZZ_SECONDS),5) $(FUZZ_BUILD)/test-corpus

# libFuzzer over the rules library (vantor_core), FUZZ_SECONDS (default 300)
# per target: new inputs are kept in $(FUZZ_BUILD)/corpus, crashing ones in
# $(FUZZ_BUILD)/artifacts. See fuzz/run.sh.
fuzz: deps-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD)
	fuzz/run.sh $(FUZZ_BUILD) $(or $(FUZZ_SECONDS),300) $(FUZZ_BUILD)/corpus

# Start-up, first paint, memory and quit of the program against a bare WebKit
# window, then the memory and idle CPU of many web apps side by side (which
# make bench-many measures alone); see bench/README.md.
bench: deps-bench
	/usr/bin/python3 bench/run.py
	/usr/bin/python3 bench/many.py

bench-many: deps-bench
	/usr/bin/python3 bench/many.py

# The program, its help page and pictures in PREFIX/lib/vantor, the link
# PREFIX/bin/vantor, vantor-webapp, the desktop entry, the icon and the manual
# pages; make uninstall takes exactly these away again.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	scripts/uninstall.sh "$(PREFIX)" "$(DESTDIR)"

# The Debian package $(BUILD)/vantor_<version>_<arch>.deb, installed under
# /usr, with its dependencies found by dpkg-shlibdeps; lintian must find no
# error in it.
package: deps-package build
	rm -f $(BUILD)/vantor_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/vantor_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
