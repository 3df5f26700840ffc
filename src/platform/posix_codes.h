// The POSIX module's one mapping of errno onto the program's codes, apart
// from platform.h so that its tests can reach it.

#ifndef TOVIK_PLATFORM_POSIX_CODES_H_
#define TOVIK_PLATFORM_POSIX_CODES_H_

namespace tovik {

// The POSIX call whose errno is being mapped; some errno values mean
// different things on different calls.
enum class SystemCall { kOpenInput, kCreateOutput, kRead, kWrite, kClose };

// Gives the program's code (codes.h) for errno value `err` from `call`, or
// `err` itself when the program has no code of its own for it.
int posix_error_code(int err, SystemCall call);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_POSIX_CODES_H_
