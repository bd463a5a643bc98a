# Copies one font file under the name the game's loader uses and writes its
# licence beside it: a line saying which font it is and where it came from,
# then the package's copyright and licence text.
# When the package only refers to a common licence, EXTRA names that text and
# it is appended in full.
#   cmake -DSOURCE=… -DTARGET=… -DLICENCE=… -DCOPYRIGHT=… -DWHAT=… -DPACKAGE=… [-DEXTRA=…] -P copy_font.cmake
file(COPY_FILE "${SOURCE}" "${TARGET}")
file(READ "${COPYRIGHT}" text)
get_filename_component(name "${TARGET}" NAME)
get_filename_component(original "${SOURCE}" NAME)
file(WRITE "${LICENCE}"
  "${name} is ${WHAT}: the file ${original} of the Debian package ${PACKAGE},\n"
  "renamed for the game's font loader and otherwise unchanged.\n"
  "Its copyright and licence, as the package gives them:\n\n${text}")
if(EXTRA)
  file(READ "${EXTRA}" extra)
  get_filename_component(extraName "${EXTRA}" NAME)
  file(APPEND "${LICENCE}" "\n\n${extraName}, the licence referred to above:\n\n${extra}")
endif()
