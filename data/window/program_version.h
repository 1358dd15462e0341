// data/window/program_version.h
// The version record of the program and of its plug-ins, and the lines the
// about box makes of it.
//
// The build writes the record into every executable and library that links
// this layer (the section ".zelvane_version": the eight bytes "ZLVVERS1",
// then major, minor, release, build and the flags as little-endian 16-bit
// numbers; flag 2 marks a pre-release). ReadFileVersion finds the section
// through the ELF section table of the file, so it reads the version of a
// plug-in without loading it.
// Errors: a file that cannot be read, is no 64-bit little-endian ELF file,
// or holds no record raises std::runtime_error "Can't get file version
// information for <file>".
#pragma once

#include <QString>

namespace zelvane {

struct TFileVersion {
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
  bool PreRelease = false;
  bool operator==(const TFileVersion&) const = default;
};

TFileVersion ReadFileVersion(const QString& fileName);

// The version this program was built with (the record's contents).
TFileVersion CompiledVersion();

// "Major.Minor.Release.Build" of the running executable (from its file; the
// compiled version when the file cannot be read).
QString GetProgramVersionText();

// The about box's line: caption, a blank, Major "." Minor, "." Release when
// Release is not 0, a blank and buildText ("(build %d)") with the build
// number when Build is not 0: "version 3.0.5 (build 120)", "version 3.0".
QString VersionLine(const QString& caption, const TFileVersion& version, const QString& buildText);

}  // namespace zelvane
