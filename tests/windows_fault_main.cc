// tovik_fault_runs.exe: the program over the fault build of the Win32 calls
// beneath its Windows module, with the fault planned on its command line,
// for the build machine's tests to run under wine:
//
//   tovik_fault_runs CALL ERROR [SHORT [NO_STDOUT [EMPTY [BY_NAME]]]]
//
// strikes call CALL (0: none) with the Win32 error ERROR, or, when SHORT is
// not negative, makes it a write that stores SHORT bytes; NO_STDOUT 1 starts
// it without a standard output; EMPTY and BY_NAME fail every empty
// through the handle and by name with that error. The recorded calls go to
// standard error at the end, and a run whose struck call never came ends
// with 77.

#include <stdlib.h>

#include "platform/platform.h"
#include "platform/windows_faults.h"
#include "solver/solver.h"

int main(int argc, char** argv) {
  const auto number = [&](int i, long otherwise) {
    return i < argc ? strtol(argv[i], nullptr, 10) : otherwise;
  };
  tovik::Fault fault;
  fault.call = static_cast<int>(number(1, 0));
  fault.error = static_cast<DWORD>(number(2, 0));
  fault.short_write_bytes = static_cast<int>(number(3, -1));
  fault.no_standard_output = number(4, 0) != 0;
  fault.empty_error = static_cast<DWORD>(number(5, 0));
  fault.empty_by_name_error = static_cast<DWORD>(number(6, 0));
  fault.report_calls = true;
  tovik::inject_fault(fault);
  tovik::platform_exit(tovik::run());
}
