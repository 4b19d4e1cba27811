# Run by the build each time (cmake -P): writes OUT, a C++ source that
# defines the build's own version, only when its text changes, so that only
# a new version recompiles it. The version is GIVEN where one was given (the
# Debian package gives its own), else what git describes of SOURCE now, else
# none.
set(version "${GIVEN}")
if(version STREQUAL "" AND GIT AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT}" describe --tags --always --dirty
    WORKING_DIRECTORY "${SOURCE}"
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
string(REPLACE "\\" "\\\\" version "${version}")
string(REPLACE "\"" "\\\"" version "${version}")
set(text "// Written by the build: the build's own version, for --version.
#include \"app/build_version.h\"

namespace kart {
const char kBuildVersion[] = \"${version}\";
}  // namespace kart
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
