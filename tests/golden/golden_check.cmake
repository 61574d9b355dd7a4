# One golden case, run by CTest as `cmake -P`: repairs INPUT with the CLI and compares the
# SHA-256 of what it wrote with the recorded one. A BMP file is hashed as it is (the BMP
# writer's bytes are fixed); a PNG or JPEG is first decoded to a PPM by golden-pixels, so
# that a different compressor, which changes the file but not the picture, changes no sum.
#
# Variables: CLI, PIXELS (the golden-pixels tool), INPUT, WORKDIR, FORMAT (bmp, png, jpg),
# ARGS (the CLI's options, separated by spaces), EXPECTED (the recorded SHA-256).
foreach(var CLI PIXELS INPUT WORKDIR FORMAT EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "golden_check.cmake needs -D${var}=...")
  endif()
endforeach()
separate_arguments(args UNIX_COMMAND "${ARGS}")

file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
set(output "${WORKDIR}/repaired.${FORMAT}")
execute_process(
  COMMAND "${CLI}" ${args} -f ${FORMAT} -o "${output}" "${INPUT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quellmark-cli ${ARGS} failed (${status}):\n${out}${err}")
endif()

if(FORMAT STREQUAL "bmp")
  set(hashed "${output}")
else()
  set(hashed "${WORKDIR}/pixels.ppm")
  execute_process(COMMAND "${PIXELS}" "${output}" "${hashed}" RESULT_VARIABLE status
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "golden-pixels could not decode ${output}:\n${err}")
  endif()
endif()
file(SHA256 "${hashed}" actual)
if(NOT actual STREQUAL EXPECTED)
  message(FATAL_ERROR
    "quellmark-cli ${ARGS} -f ${FORMAT}\n"
    "  output's SHA-256: ${actual}\n"
    "  recorded SHA-256: ${EXPECTED}\n"
    "If the output changed on purpose, record the new sum with the reason in the commit.")
endif()
file(REMOVE_RECURSE "${WORKDIR}")
