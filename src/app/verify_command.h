#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace lumidrop {

// lumidrop-import --verify SAVEDIR: checks every file the certificates in the save folder name,
// prints each one missing or changed on out and a summary, and returns the exit status (0 when
// every file matches, 1 otherwise or when there is no certificate). On a terminal err shows
// the progress. Names are printed escaped as the transfer log prints them. stopRequested, when
// given, is asked after each file: a stop ends the check with 130.
int RunVerifyCommand(const std::string& saveDir, std::FILE* out, std::FILE* err, bool terminal,
                     const std::function<bool()>& stopRequested = {});

}  // namespace lumidrop
