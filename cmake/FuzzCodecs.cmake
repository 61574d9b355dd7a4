# Fuzz builds with QUELLMARK_FUZZ_CODEC_SOURCES: libjpeg-turbo and libpng are built from
# their sources in that folder (as scripts/fuzz.sh unpacks Debian's source packages) with
# the same sanitizers and libFuzzer's coverage, so the fuzzers see the edges inside the
# codecs too. JPEG::JPEG and PNG::PNG then name these static builds, and the find modules
# that run afterwards keep them. SIMD code stays out: it is assembly, and carries no
# coverage.
include(ExternalProject)

file(GLOB jpeg_source LIST_DIRECTORIES true "${QUELLMARK_FUZZ_CODEC_SOURCES}/libjpeg-turbo-*")
file(GLOB png_source LIST_DIRECTORIES true "${QUELLMARK_FUZZ_CODEC_SOURCES}/libpng-*")
if(NOT jpeg_source OR NOT png_source)
  message(FATAL_ERROR "QUELLMARK_FUZZ_CODEC_SOURCES=${QUELLMARK_FUZZ_CODEC_SOURCES} holds no "
                      "libjpeg-turbo-* and libpng-* source folders")
endif()

set(codec_prefix ${PROJECT_BINARY_DIR}/fuzz-codecs)
set(codec_flags "-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all")
set(codec_args
  -DCMAKE_BUILD_TYPE=Debug
  -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  "-DCMAKE_C_FLAGS=${codec_flags}"
  -DCMAKE_INSTALL_PREFIX=${codec_prefix}
  -DCMAKE_INSTALL_LIBDIR=${codec_prefix}/lib
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

ExternalProject_Add(fuzz_libjpeg
  SOURCE_DIR ${jpeg_source}
  CMAKE_ARGS ${codec_args} -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  BUILD_BYPRODUCTS ${codec_prefix}/lib/libjpeg.a)
ExternalProject_Add(fuzz_libpng
  SOURCE_DIR ${png_source}
  CMAKE_ARGS ${codec_args} -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
             -DPNG_HARDWARE_OPTIMIZATIONS=OFF
  BUILD_BYPRODUCTS ${codec_prefix}/lib/libpng.a)

# The include folder must exist when the targets are generated, before the builds ran.
file(MAKE_DIRECTORY ${codec_prefix}/include)
find_package(ZLIB REQUIRED)

add_library(JPEG::JPEG STATIC IMPORTED GLOBAL)
set_target_properties(JPEG::JPEG PROPERTIES
  IMPORTED_LOCATION ${codec_prefix}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${codec_prefix}/include)
add_dependencies(JPEG::JPEG fuzz_libjpeg)

add_library(PNG::PNG STATIC IMPORTED GLOBAL)
set_target_properties(PNG::PNG PROPERTIES
  IMPORTED_LOCATION ${codec_prefix}/lib/libpng.a
  INTERFACE_INCLUDE_DIRECTORIES ${codec_prefix}/include
  INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;m")
add_dependencies(PNG::PNG fuzz_libpng)
