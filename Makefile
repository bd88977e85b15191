# Entry points. `make test` and `make run` install what is missing, build
# and then test or start Wexal.

NATIVE := build/native
WIN32 := build/win32
SANITIZE := build/sanitize
JOBS ?= $(shell nproc)

.PHONY: all deps native win32 sanitize test test-native test-sanitize test-win32 run bench fuzz fuzz-short screenshots dist deb clean

all: native win32

deps:
	@bash scripts/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

win32: deps
	@cmake -S . -B $(WIN32) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake >/dev/null
	@cmake --build $(WIN32) -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWEXAL_SANITIZE=ON \
	  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)

test-native: native
	@cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-sanitize: sanitize
	@cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS)

test-win32: win32
	@cd $(WIN32) && ctest --output-on-failure

test: test-native test-sanitize test-win32 fuzz-short

run: native win32
	@bash scripts/run-wexal.sh

bench: native win32
	@bash bench/run.sh

fuzz: deps
	@bash fuzz/run.sh $${FUZZ_SECONDS:-300}

fuzz-short: deps
	@bash fuzz/run.sh 50

screenshots: win32
	@bash scripts/screenshots.sh

dist: win32
	@bash scripts/dist.sh

# dist/wexal-convert_<version>_<architecture>.deb, checked by lintian.
deb: native
	@bash scripts/deb.sh $(NATIVE) dist

clean:
	rm -rf build dist
