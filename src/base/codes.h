// The codes the program ends with: its exit statuses and the numbers its
// fatal reports show. Both platform modules map their system's failures onto
// these, and every layer above names them from here; a system failure with
// no code of its own here is reported with the system's own number.

#ifndef TOVIK_BASE_CODES_H_
#define TOVIK_BASE_CODES_H_

namespace tovik {

// Failures of the system, whichever call met them.
inline constexpr int kCodeNoSuchFile = 2;  // "tovik.in" is missing
inline constexpr int kCodeNoSuchPath = 3;  // a folder on the way is not
inline constexpr int kCodeTooManyOpenFiles = 4;
inline constexpr int kCodeAccessDenied = 5;  // also a folder or a program
// A full disk, a quota or a file-size limit, whether the system says so or
// a write stores fewer bytes than asked.
inline constexpr int kCodeDiskFull = 101;

// The text files' own failures. The program's fixed order of calls never
// meets the three mode errors.
inline constexpr int kCodeCloseNotOpen = 103;
inline constexpr int kCodeNotOpenForInput = 104;
inline constexpr int kCodeNotOpenForOutput = 105;
inline constexpr int kCodeBadNumber = 106;

// Device-level failures are 150 + n, for n from 0 to 31.
inline constexpr int kCodeFirstDeviceFailure = 150;
inline constexpr int kCodeWriteProtected = 150;  // a read-only file system
inline constexpr int kCodeDeviceNotReady = 152;  // the device is missing
inline constexpr int kCodeWriteFault = 160;      // I/O error while writing
inline constexpr int kCodeReadFault = 161;       // I/O error while reading
inline constexpr int kCodeGeneralFailure = 162;  // I/O error otherwise

// The count's own failures.
inline constexpr int kCodeDivisionByZero = 200;
inline constexpr int kCodeOutOfLimits = 201;

// The user interrupted the program from the keyboard; no report is printed.
inline constexpr int kCodeInterrupted = 255;

}  // namespace tovik

#endif  // TOVIK_BASE_CODES_H_
