# Installing the framework as a library: what a game of its own builds on.
# - include/shrew/<floor>/*.h: the public headers, in the tree's folders, so
#   that `#include "media/media.h"` works with the one include path;
# - lib/libshrew-<name>.a: the floors' static libraries;
# - share/shrew-framework/Common/: the fonts and icons every game shares;
# - lib/cmake/ShrewFramework/: the package (find_package(ShrewFramework)
#   gives Shrew::framework and ShrewFramework_COMMON_DIR);
# - lib/pkgconfig/shrew-framework.pc.
# The game's own program and data install beside it as before.
include(CMakePackageConfigHelpers)

set(SHREW_FRAMEWORK_LIBRARIES media_text frame_names scores_codec media controls audio frame scores online shell)
foreach(library ${SHREW_FRAMEWORK_LIBRARIES})
  string(REPLACE "_" "-" output ${library})
  set_target_properties(${library} PROPERTIES OUTPUT_NAME shrew-${output})
endforeach()

# Public headers only: the media layer's insides and its GL loader stay in.
foreach(floor media controls audio frame scores online shell)
  file(GLOB floor_headers ${CMAKE_SOURCE_DIR}/${floor}/*.h)
  list(FILTER floor_headers EXCLUDE REGEX ".*/media/(.*_internal|gl_loader)\\.h$")
  install(FILES ${floor_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/shrew/${floor})
endforeach()

install(TARGETS ${SHREW_FRAMEWORK_LIBRARIES} framework EXPORT ShrewFrameworkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(SHREW_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ShrewFramework)
install(EXPORT ShrewFrameworkTargets NAMESPACE Shrew:: DESTINATION ${SHREW_PACKAGE_DIR})

install(DIRECTORY ${SHREW_DATA_DIR}/Common DESTINATION ${CMAKE_INSTALL_DATADIR}/shrew-framework)

set(SHREW_COMMON_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/shrew-framework/Common)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ShrewFrameworkConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/ShrewFrameworkConfig.cmake
                              INSTALL_DESTINATION ${SHREW_PACKAGE_DIR}
                              PATH_VARS SHREW_COMMON_INSTALL_DIR CMAKE_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ShrewFrameworkConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ShrewFrameworkConfig.cmake ${CMAKE_BINARY_DIR}/ShrewFrameworkConfigVersion.cmake
        DESTINATION ${SHREW_PACKAGE_DIR})

# The pkg-config file finds its prefix from its own place, so any --prefix
# given to `cmake --install` works. The floors are listed top floor first,
# as a static link wants them.
file(RELATIVE_PATH SHREW_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SHREW_PC_TO_PREFIX ${SHREW_PC_TO_PREFIX})
set(SHREW_PC_LIBS "")
foreach(library shell online scores scores_codec frame controls audio frame_names media media_text)
  string(REPLACE "_" "-" output ${library})
  string(APPEND SHREW_PC_LIBS " -lshrew-${output}")
endforeach()
# A framework built with the sanitizers needs their run-time in every program.
set(SHREW_PC_EXTRA_LIBS "")
if(SHREW_SANITIZE)
  set(SHREW_PC_EXTRA_LIBS " -fsanitize=address,undefined")
  target_link_options(framework INTERFACE -fsanitize=address,undefined)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/shrew-framework.pc.in ${CMAKE_BINARY_DIR}/shrew-framework.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/shrew-framework.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
