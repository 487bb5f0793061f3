# Thin front door; the work is in CMake and scripts/.
.PHONY: run test bench deps package

BUILD_TYPE ?= RelWithDebInfo
# The main job: the shipped speech sample to text. Other uses: make run ARGS=--help
ARGS ?= transcribe samples/call-me-back.flac

deps:
	@scripts/install-deps

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

run: deps build/build.ninja
	cmake --build build --target parlo
	build/app/parlo $(ARGS)

test: deps
	scripts/run-tests

# build/parlo_<version>_<architecture>.deb, from the same tree as `make run`.
package: deps build/build.ninja
	cmake --build build --target parlo
	cd build && cpack

# The Whisper figures take minutes; run build/bench/parlo_bench alone for the quick ones. The
# application's latencies need a desktop session of their own.
bench: deps build/build.ninja
	cmake --build build --target parlo_bench parlo_whisper_bench parlo_app_bench
	build/bench/parlo_bench
	scripts/test-session build/bench/parlo_app_bench
	build/bench/parlo_whisper_bench
