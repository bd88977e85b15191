# The one version of Wexal is project(VERSION) in CMakeLists.txt: four numbers,
# as a Windows version block has them. It reaches the programs through
# generated/WexalVersion.h (wexal-convert --version, the version block), the
# manifest, the man page and the package through PROJECT_VERSION
# (tests/package/version_test.sh checks them all).
#
# wexal_version: an interface library that puts WexalVersion.h on the include
# path.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version ${PROJECT_VERSION} is not four numbers")
endif()
string(REPLACE "." "," WEXAL_VERSION_FIELDS "${PROJECT_VERSION}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/WexalVersion.h.in ${PROJECT_BINARY_DIR}/generated/WexalVersion.h @ONLY)
add_library(wexal_version INTERFACE)
target_include_directories(wexal_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
