# Set-up and everyday commands. `make play` and `make test` install what is missing first.
PACKAGES := cmake ninja-build g++ pkg-config \
	libsqlite3-dev nlohmann-json3-dev libfmt-dev libglm-dev libcli11-dev \
	librecast-dev libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev \
	libsdl2-dev libx11-dev libepoxy-dev libstb-dev libsdl2-mixer-dev libsdl2-ttf-dev \
	libfontconfig-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri

# Only `make fuzz` needs clang: libFuzzer and its sanitizer runtimes come with it.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev

JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
TEST_DIR := build/test
PLAY_DIR := build/release
PLAY_ARGS ?=
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := area_file tuning_file build_settings stored_values recording
PREFIX ?= /usr/local

.PHONY: install package deps-package deps deps-lint fuzz-deps build play test test-sanitize test-release bench fuzz pacing format lint clean

# Installs the Debian packages of a list that are missing (as root), or names the one
# apt-get line to run.
define install-missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	if [ "$$(id -u)" = 0 ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	else \
	  echo "Missing Debian packages. Run as root:"; \
	  echo "  apt-get update && apt-get install -y --no-install-recommends$$missing"; \
	  exit 1; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

fuzz-deps:
	$(call install-missing,$(FUZZ_PACKAGES))

LINT_PACKAGES := clang-format clang-tidy

deps-lint:
	$(call install-missing,$(LINT_PACKAGES))

# No precompiled header here: this build checks that every file includes what it uses.
build: deps
	cmake -S . -B $(PLAY_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DPARKLOT_PCH=OFF
	cmake --build $(PLAY_DIR) -j $(JOBS)

play: build
	$(PLAY_DIR)/app/parklot $(PLAY_ARGS)

# The whole suite twice: under the sanitizers (memory and undefined-behaviour faults) and in
# the optimised build players get (faults that only optimisation shows).
test: test-sanitize test-release

# Line tables are enough for the sanitizers' reports, and the benchmarks are the release
# build's: both keep this build short.
test-sanitize: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPARKLOT_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPARKLOT_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

test-release: build
	cd $(PLAY_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(PLAY_DIR)/bench_*; do echo "== $$b"; $$b; done

# Each target runs FUZZ_SECONDS from its checked-in seeds; what it finds new stays in
# $(FUZZ_DIR)/corpus, a crashing input in $(FUZZ_DIR)/crash-*. The g++ builds hold the
# warnings to errors; clang has other warnings (and none of g++'s -Wrestrict), so here they
# are only shown.
fuzz: deps fuzz-deps
	CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARKLOT_WERROR=OFF \
	  -DPARKLOT_SANITIZE=ON -DPARKLOT_FUZZ=ON -DPARKLOT_APP=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ \
	    $(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# Ten seeds of the attentive bot through all six areas, against the pacing goals.
pacing: build
	$(PLAY_DIR)/parklot_pacing --seeds 10 --jobs $(JOBS) --reaction 1.0:2.5 --adverts never

# The game, the simulator, their data, the desktop entry, the icon and the manual pages.
install: build
	cmake --install $(PLAY_DIR) --prefix $(PREFIX)

PACKAGE_PACKAGES := dpkg-dev lintian

deps-package:
	$(call install-missing,$(PACKAGE_PACKAGES))

# A .deb of the release build in build/release/, checked with lintian.
package: build deps-package
	cd $(PLAY_DIR) && cpack -G DEB
	lintian --tag-display-limit 0 $(PLAY_DIR)/parklot_*.deb

CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')

# Formats the tracked C++ files in place with .clang-format.
format: deps-lint
	clang-format -i $(CXX_SOURCES)

# clang-tidy's bugprone, performance and naming checks (.clang-tidy) over the project's sources,
# with the compile commands of a build folder of its own: clang-tidy cannot read g++'s
# precompiled headers.
LINT_DIR := build/lint
lint: deps deps-lint
	cmake -S . -B $(LINT_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPARKLOT_PCH=OFF
	@git ls-files 'src/*.cpp' 'app/*.cpp' 'tools/*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p $(LINT_DIR) --quiet

clean:
	rm -rf build
