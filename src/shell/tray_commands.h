#pragma once

namespace lumidrop {

// The commands of the tray menu, as the shared actions carry them (0 is no command).
enum TrayCommand {
  kCmdAbout = 1,
  kCmdEditDatabase,
  kCmdImport,
  kCmdVerifyImports,
  kCmdConfirmNone,
  kCmdConfirmSimple,
  kCmdConfirmExtended,
  kCmdShowResult,
  kCmdWatchDrive,
  kCmdOnlyDcf,
  kCmdDirTransfer,
  kCmdChangeFilename,
  kCmdAutoRotate,
  kCmdSettings,
  kCmdManual,
  kCmdExit,
  kCmdChooseAndImport,
};

}  // namespace lumidrop
