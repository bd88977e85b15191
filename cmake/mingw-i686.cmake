# Cross build for 32-bit Windows with MinGW-w64 (Debian's i686-w64-mingw32).
# Everything links statically, so the programs import only system DLLs.
# Cross-built test programs run under Wine through scripts/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(WEXAL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${WEXAL_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${WEXAL_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${WEXAL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WEXAL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLLs beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Small programs: unused code is dropped and the symbols are stripped.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s -Wl,--gc-sections")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

# The programs land at the top of the build tree: build/win32/Wexal.exe and
# build/win32/wexal-convert.exe.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
