#pragma once

namespace lumidrop {

// The commands of the tray menu, numbered as the menu resource numbers them (the check of the
// imported files has a number of its own).
enum TrayCommand {
  kCmdAbout = 32774,
  kCmdEditDatabase = 32786,
  kCmdImport = 32777,
  kCmdVerifyImports = 32810,
  kCmdConfirmNone = 32804,
  kCmdConfirmSimple = 32805,
  kCmdConfirmExtended = 32806,
  kCmdShowResult = 32798,
  kCmdWatchDrive = 32773,
  kCmdOnlyDcf = 32791,
  kCmdDirTransfer = 32775,
  kCmdChangeFilename = 32776,
  kCmdAutoRotate = 32808,
  kCmdSettings = 32772,
  kCmdManual = 32790,
  kCmdExit = 57665,
};

}  // namespace lumidrop
