# Set-up and everyday commands. `make play` and `make test` install what is missing first.
PACKAGES := cmake ninja-build g++ pkg-config \
	libsqlite3-dev nlohmann-json3-dev libfmt-dev libglm-dev libcli11-dev \
	librecast-dev libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev \
	libsdl2-dev libepoxy-dev libstb-dev libsdl2-mixer-dev libsdl2-ttf-dev \
	libfontconfig-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri

JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
TEST_DIR := build/test
PLAY_DIR := build/release
PLAY_ARGS ?=

.PHONY: deps build play test bench pacing clean

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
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

build: deps
	cmake -S . -B $(PLAY_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(PLAY_DIR) -j $(JOBS)

play: build
	$(PLAY_DIR)/app/parklot $(PLAY_ARGS)

test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPARKLOT_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(PLAY_DIR)/bench_*; do echo "== $$b"; $$b; done

# Ten seeds of the attentive bot through all six areas, against the pacing goals.
pacing: build
	$(PLAY_DIR)/parklot_pacing --seeds 10 --jobs $(JOBS) --reaction 1.0:2.5 --adverts never

clean:
	rm -rf build
