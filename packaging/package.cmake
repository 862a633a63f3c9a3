# SPDX-License-Identifier: MIT
# The Debian package: cpack -G DEB in a build directory makes
# velmora_VERSION_ARCH.deb from what cmake --install puts into /usr, the
# programs stripped, the shared libraries they need as its dependencies
# (through dpkg-shlibdeps, from dpkg-dev, which CPack runs on what the file
# program names an executable), xz-compressed, and the same bytes from
# every build of one tree (packaging/package_time.cmake).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${VELMORA_VERSION})
set(CPACK_PACKAGE_VENDOR "the Velmora developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELMORA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The files' time, read when cpack runs: the last commit's by then.
set(CPACK_VELMORA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/package_time.cmake)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "full-screen menu picker for PC-9801 style menu files
Velmora shows the menus of a plain Shift-JIS menu file in a framed box on an
emulated PC-9801 text screen in the terminal. The user picks one with the
cursor keys or its key letter, and Velmora rewrites the batch file that is
running at that moment, so that the picked command lines run once it ends.
.
vlm, a small batch interpreter, runs the picked commands: the few DOS
batch commands itself, every other line as a POSIX shell line.")

include(CPack)
