#pragma once

#include <cstdio>
#include <string>

namespace lumidrop {

// lumidrop-import --verify SAVEDIR: checks every file the certificates in the save folder name,
// prints each one missing or changed on out and a summary, and returns the exit status (0 when
// every file matches, 1 otherwise or when there is no certificate). On a terminal err shows
// the progress.
int RunVerifyCommand(const std::string& saveDir, std::FILE* out, std::FILE* err, bool terminal);

}  // namespace lumidrop
