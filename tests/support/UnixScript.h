// The Unix side of tests and benchmarks run under Wine: its paths, its files and its scripts.
#pragma once

#include "Types.h"

#include <functional>
#include <string>

// Wine shows the Unix root as drive Z:.
std::string WindowsPath(const std::string& inUnixPath);

// The whole file as it stands; false when it cannot be read.
bool ReadUnixFile(const std::string& inUnixPath, std::string& outText);

// Starts "/bin/bash script arguments" and returns at once. Wine hands back no handle of a Unix
// process, so a script reports through files (see WaitForStatus). False, with the reason in
// outError, when it cannot be started.
bool StartUnixScript(const std::string& inScript, const std::string& inArgs, std::string& outError);

// Reads a script's status file until its text, without line ends, satisfies inDone or the time
// is up; that text, or what was last read (empty when nothing was).
std::string WaitForStatus(const std::string& inUnixPath, Uint32 inMillisecs,
                          const std::function<bool(const std::string&)>& inDone);
