# The one version of Wexal is project(VERSION) in CMakeLists.txt. It reaches
# the programs through generated/WexalVersion.h (C++ and the resource
# compiler: wexal-convert --version, the version block, the manifest), and the
# man page and the package through PROJECT_VERSION.
#
# wexal_version: an interface library that puts WexalVersion.h on the include
# path.
foreach(part MAJOR MINOR PATCH TWEAK)
  set(WEXAL_VERSION_${part} "${PROJECT_VERSION_${part}}")
  if(WEXAL_VERSION_${part} STREQUAL "")
    set(WEXAL_VERSION_${part} 0)
  endif()
endforeach()
set(WEXAL_VERSION_FIELDS
  "${WEXAL_VERSION_MAJOR},${WEXAL_VERSION_MINOR},${WEXAL_VERSION_PATCH},${WEXAL_VERSION_TWEAK}")
set(WEXAL_VERSION_DOTTED
  "${WEXAL_VERSION_MAJOR}.${WEXAL_VERSION_MINOR}.${WEXAL_VERSION_PATCH}.${WEXAL_VERSION_TWEAK}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/WexalVersion.h.in ${PROJECT_BINARY_DIR}/generated/WexalVersion.h @ONLY)
add_library(wexal_version INTERFACE)
target_include_directories(wexal_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
